// Asks a window to close as a window manager does for its close button or
// Alt+F4: a WM_DELETE_WINDOW message to the window. The end-to-end runs have
// no window manager to send it. With --unfocused the keyboard focus is first
// taken from the window, as a click on another window or on the task bar's
// close takes it, and the request comes once the window has been told.
//
//   zelvane_close_request [--unfocused] WINDOW_ID
#include <X11/Xlib.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
    const bool unfocused = argc == 3 && std::strcmp(argv[1], "--unfocused") == 0;
    if (argc != 2 && !unfocused) {
        std::fprintf(stderr, "usage: %s [--unfocused] WINDOW_ID\n", argv[0]);
        return 2;
    }
    const char* id = argv[argc - 1];
    char* end = nullptr;
    const unsigned long window = std::strtoul(id, &end, 0);
    if (end == id || *end != '\0' || window == 0) {
        std::fprintf(stderr, "%s: not a window id: %s\n", argv[0], id);
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "%s: cannot open the display\n", argv[0]);
        return 1;
    }
    if (unfocused) {
        XSetInputFocus(display, None, RevertToNone, CurrentTime);
        XSync(display, False);
        // The window's program takes its focus event at its next pump.
        usleep(300 * 1000);
    }
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    const bool sent = XSendEvent(display, window, False, NoEventMask, &event) != 0;
    XSync(display, False);
    XCloseDisplay(display);
    return sent ? 0 : 1;
}
