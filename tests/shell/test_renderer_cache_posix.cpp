// The kept renderer verdict and a fifo at its name (POSIX): no verdict, never waited on.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "renderer_cache.h"
#include "support.h"

using namespace testsupport;

namespace {

// A fifo at the name is no verdict, and reading it must not wait for a writer: the
// window would never open.
TEST(RendererCache, AFifoAtTheNameIsNoVerdictAndIsNotWaitedOn)
{
    ScratchDir dir;
    const std::string display = "x11=:0 wayland= sdl=2.26.5";
    ASSERT_EQ(mkfifo("fifo", 0600), 0);
    auto reading = std::async(std::launch::async, [&display] {
        RENDERER_VERDICT got;
        return read_renderer_verdict("fifo", display, got);
    });
    const bool ended = reading.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
    if (!ended) close(open("fifo", O_WRONLY | O_NONBLOCK));  // lets a reader that waits go
    EXPECT_TRUE(ended) << "the read waited on the fifo";
    EXPECT_FALSE(reading.get());
}

}  // namespace
