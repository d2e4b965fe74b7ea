// message_box — see the header.
#include "message_box.h"

#include <cstdio>

#include "shell_constants.h"
#include "prog_support.h"

namespace {

// A control character a file's name may bring (an escape, a carriage return), written out
// as \xNN; any other byte as it is.
std::string written_out(char ch)
{
    const unsigned char c = static_cast<unsigned char>(ch);
    if (c >= 0x20 && c != 0x7f) return std::string(1, ch);
    char esc[8];
    std::snprintf(esc, sizeof esc, "\\x%02x", c);
    return esc;
}

// Where a line of UTF-8 text may be cut at `at` or before it: never inside a character.
size_t character_start(const std::string& line, size_t at)
{
    while (at > 0 && at < line.size() && (static_cast<unsigned char>(line[at]) & 0xC0) == 0x80) --at;
    return at;
}

}  // namespace

std::string fit_box_text(const std::string& text, bool& cut)
{
    cut = false;
    std::vector<std::string> lines;
    std::string line;
    const auto end_line = [&] {
        lines.push_back(line);
        line.clear();
    };
    for (const char ch : text) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c == '\n') {
            end_line();
            continue;
        }
        line += c == '\t' ? std::string(" ") : written_out(ch);
        if (line.size() > BOX_LINE_CHARS) {
            // Back to the last blank, so that a word stays whole; a word longer than a
            // line is broken where the line ends.
            const size_t blank = line.rfind(' ', BOX_LINE_CHARS);
            size_t at = blank == std::string::npos || blank == 0 ? character_start(line, BOX_LINE_CHARS) : blank;
            if (at == 0) at = BOX_LINE_CHARS;  // no character starts in the line: bytes that are no text
            const std::string rest = line.substr(at + (at == blank ? 1 : 0));
            line.erase(at);
            end_line();
            line = rest;
        }
    }
    if (!line.empty() || lines.empty()) end_line();  // a last line break makes no line of its own
    std::string out;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (i == BOX_LINES) {
            cut = true;
            out += "... (" + std::to_string(lines.size() - BOX_LINES) + " more lines: the whole text is in debug.txt)";
            break;
        }
        out += lines[i] + (i + 1 < lines.size() ? "\n" : "");
    }
    return out;
}

// A user who started the editor from a file manager never sees standard error or the
// debug log: whatever they must know is put in front of them, over the window.
int show_message_box(SDL_Window* window, const MESSAGE& message)
{
    std::vector<SDL_MessageBoxButtonData> buttons;
    for (const BOXBUTTON& b : message.buttons) buttons.push_back({b.flags, b.id, b.text.c_str()});
    if (buttons.empty())
        buttons.push_back({SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, BOX_OK, "OK"});
    bool cut = false;
    const std::string text = fit_box_text(message.text, cut);
    if (cut) {
        DEBUG log;
        log.debug("a box's whole text: " + message.text);
    }
    const SDL_MessageBoxData box{message.kind | SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT,
                                 window,
                                 APP_NAME,
                                 text.c_str(),
                                 static_cast<int>(buttons.size()),
                                 buttons.data(),
                                 nullptr};
    int answer = BOX_CLOSED;
    if (SDL_ShowMessageBox(&box, &answer) == 0) return answer;
    // Standard error takes the whole text on one line, its control characters written out.
    std::string line;
    for (const char ch : message.text) line += ch == '\n' ? std::string(" ") : written_out(ch);
    std::fprintf(stderr, "tirna-tools: %s (no message box: %s)\n", line.c_str(), SDL_GetError());
    return BOX_FAILED;
}
