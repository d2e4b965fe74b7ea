// tirna_run — a `tirna` command line run in this process, as the user types it: its
// status and what it printed on standard output and standard error.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tirna.h"

namespace testsupport {

struct RUN {
    int         status = -1;
    std::string out;  // standard output
    std::string err;  // standard error
};

inline RUN tirna(const std::vector<std::string>& args)
{
    std::vector<const char*> argv{"tirna"};
    for (const std::string& a : args) argv.push_back(a.c_str());
    RUN run;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    run.status = tirna_main(static_cast<int>(argv.size()), argv.data());
    run.out = testing::internal::GetCapturedStdout();
    run.err = testing::internal::GetCapturedStderr();
    return run;
}

}  // namespace testsupport
