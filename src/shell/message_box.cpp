#include "message_box.h"

#include <cstdio>

#include "prog.h"

// A user who started the editor from a file manager never sees standard error or the
// debug log: whatever they must know is put in front of them, over the window.
int show_message_box(SDL_Window* window, const MESSAGE& message)
{
    std::vector<SDL_MessageBoxButtonData> buttons;
    for (const BOXBUTTON& b : message.buttons) buttons.push_back({b.flags, b.id, b.text.c_str()});
    if (buttons.empty())
        buttons.push_back({SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, BOX_OK, "OK"});
    const SDL_MessageBoxData box{message.kind | SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT,
                                 window,
                                 APP_NAME,
                                 message.text.c_str(),
                                 static_cast<int>(buttons.size()),
                                 buttons.data(),
                                 nullptr};
    int answer = BOX_CLOSED;
    if (SDL_ShowMessageBox(&box, &answer) == 0) return answer;
    std::string line = message.text;
    for (char& c : line)
        if (c == '\n') c = ' ';
    std::fprintf(stderr, "tirna-tools: %s (no message box: %s)\n", line.c_str(), SDL_GetError());
    return BOX_FAILED;
}
