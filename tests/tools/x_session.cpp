/*
 * Starts Xvfb on a free display, holds one Xlib connection to it and exports DISPLAY, so every
 * program started afterwards draws there. Programs run under /bin/sh with stderr sent to a file
 * and stdout discarded, and are reaped with waitpid. Window lookup, resizing, close requests, the
 * decoy window and screenshots use the held connection, while focus, keys and geometry go through
 * xdotool via popen. Methods that touch the connection assume Ok() is true.
 */
#include "tests/tools/x_session.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "tests/tools/deadline.h"

extern char** environ;

namespace {

constexpr int kServerStartMs = 10000;

// Waits for the next X event on the window that matches type, up to timeoutMs.
bool AwaitEvent(::Display* display, Window window, int type, int timeoutMs) {
    XEvent event;
    // XCheckTypedWindowEvent does not block, so WaitUntil keeps re-checking; a matching event is
    // taken off the queue and dropped.
    return WaitUntil([&] { return XCheckTypedWindowEvent(display, window, type, &event) == True; }, timeoutMs,
                     5);
}

// The child dies with the test process, so a crashed test leaves no server or demo behind.
pid_t SpawnShell(const std::string& command, const std::string& stderrPath) {
    pid_t parent = getpid();
    pid_t pid = fork();
    if (pid != 0) return pid;
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // The parent's pid was read before fork: if the parent died before prctl armed the death
    // signal, getppid differs and the child ends itself.
    if (getppid() != parent) _exit(127);
    int err = open(stderrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int out = open("/dev/null", O_WRONLY);
    // stderr truncates the given file and stdout goes to /dev/null; any failure exits with 127, as
    // a failed exec does.
    if (err < 0 || out < 0 || dup2(err, 2) < 0 || dup2(out, 1) < 0) _exit(127);
    execle("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr), environ);
    _exit(127);
}

}  // namespace

XSession::XSession(int width, int height) {
    // Starts at 90 plus the pid modulo 400, e.g. pid 1234 tries 124 first, so concurrent test
    // processes tend to try different numbers; after 999 it gives up and Ok() stays false.
    for (int candidate = 90 + int(getpid() % 400); candidate < 1000; ++candidate) {
        struct stat info;
        if (stat(("/tmp/.X11-unix/X" + std::to_string(candidate)).c_str(), &info) == 0) continue;
        if (stat(("/tmp/.X" + std::to_string(candidate) + "-lock").c_str(), &info) == 0) continue;
        // exec makes Xvfb replace the shell, so server_ is Xvfb's own pid and the signals sent to
        // it reach the server.
        std::string command = "exec Xvfb :" + std::to_string(candidate) + " -screen 0 " +
                              std::to_string(width) + "x" + std::to_string(height) + "x24 -nolisten tcp";
        server_ = SpawnShell(command, "/dev/null");
        std::string name = ":" + std::to_string(candidate);
        WaitUntil(
            [&] { return server_ <= 0 || !Running(server_) || (connection_ = XOpenDisplay(name.c_str())); },
            kServerStartMs, 20);
        if (connection_) {
            display_ = candidate;
            setenv("DISPLAY", Display().c_str(), 1);
            return;
        }
        // A server that gave no connection is killed and reaped before the next number is tried.
        if (server_ > 0) kill(server_, SIGKILL), waitpid(server_, nullptr, 0);
        server_ = -1;
    }
}

XSession::~XSession() {
    if (connection_) XCloseDisplay(static_cast<::Display*>(connection_));
    if (server_ > 0) {
        kill(server_, SIGTERM);
        waitpid(server_, nullptr, 0);
    }
    unsetenv("DISPLAY");
}

pid_t XSession::Start(const std::string& command, const std::string& stderrPath) {
    // exec again, so the returned pid is the program itself and Wait or kill act on it, not on a
    // shell.
    return SpawnShell("exec " + command, stderrPath);
}

int XSession::Wait(pid_t pid, int timeoutMs) {
    int status = 0;
    // A normal exit gives its code; death by a signal gives 128 plus the signal, e.g. SIGKILL (9)
    // gives 137.
    if (WaitUntil([&] { return waitpid(pid, &status, WNOHANG) == pid; }, timeoutMs)) {
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return -1;
}

bool XSession::Running(pid_t pid) {
    int status = 0;
    // Only a live child makes waitpid return 0; a child that has ended is reaped here, so its
    // status is no longer available to Wait.
    return waitpid(pid, &status, WNOHANG) == 0;
}

std::string XSession::Run(const std::string& command) {
    std::string output;
    // DISPLAY is set on the shell line and stderr dropped, so only stdout is collected; a failed
    // popen gives an empty string.
    std::FILE* pipe = popen(("DISPLAY=" + Display() + " " + command + " 2>/dev/null").c_str(), "r");
    if (!pipe) return output;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
    pclose(pipe);
    while (!output.empty() && (output.back() == '\n' || output.back() == ' ')) output.pop_back();
    return output;
}

// Without a window manager every application window is a child of the root.
std::string XSession::ShownWindowTitled(const std::string& title) {
    auto* display = static_cast<::Display*>(connection_);
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) return "";
    std::string found;
    // Stops at the first viewable child whose name equals title exactly; a window not yet mapped
    // is skipped and so not found.
    for (unsigned i = 0; i < count && found.empty(); ++i) {
        XWindowAttributes attributes;
        char* name = nullptr;
        if (!XGetWindowAttributes(display, children[i], &attributes) || attributes.map_state != IsViewable)
            continue;
        if (XFetchName(display, children[i], &name) && name && title == name)
            found = std::to_string(children[i]);
        if (name) XFree(name);
    }
    if (children) XFree(children);
    return found;
}

std::string XSession::FindWindow(const std::string& title, int timeoutMs) {
    std::string found;
    WaitUntil([&] { return !(found = ShownWindowTitled(title)).empty(); }, timeoutMs, 5);
    return found;
}

bool XSession::Focus(const std::string& window) {
    // --sync waits until the focus has moved; reading the focus back confirms it, since Key needs
    // the focus before sending.
    Run("xdotool windowraise " + window + " windowfocus --sync " + window);
    return Run("xdotool getwindowfocus") == window;
}

bool XSession::Key(const std::string& window, const std::string& key) {
    // Real (XTEST) key events go to the focused window; synthetic ones may be ignored.
    if (!Focus(window)) return false;
    Run("xdotool key " + key);
    return true;
}

std::string XSession::Geometry(const std::string& window) {
    std::string text = Run("xdotool getwindowgeometry " + window);
    // Keeps everything after "Geometry: ", e.g. "Geometry: 640x480" gives "640x480"; an empty
    // string when that label is missing.
    std::size_t at = text.find("Geometry: ");
    return at == std::string::npos ? "" : text.substr(at + 10);
}

XSession::Place XSession::Where(const std::string& window) {
    auto* display = static_cast<::Display*>(connection_);
    XWindowAttributes attributes;
    // A failed query gives an all-zero Place; x and y are relative to the parent, which is the
    // root here.
    if (!XGetWindowAttributes(display, std::stoul(window), &attributes)) return Place{};
    return Place{attributes.x, attributes.y, attributes.width, attributes.height};
}

void XSession::Resize(const std::string& window, int width, int height) {
    auto* display = static_cast<::Display*>(connection_);
    XResizeWindow(display, std::stoul(window), unsigned(width), unsigned(height));
    XSync(display, False);
}

void XSession::RequestClose(const std::string& window) {
    auto* display = static_cast<::Display*>(connection_);
    XEvent event{};
    // A WM_PROTOCOLS client message carrying WM_DELETE_WINDOW asks the program to close itself
    // rather than destroying its window.
    event.xclient.type = ClientMessage;
    event.xclient.window = std::stoul(window);
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, event.xclient.window, False, NoEventMask, &event);
    XSync(display, False);
}

unsigned long XSession::OpenDecoy() {
    auto* display = static_cast<::Display*>(connection_);
    int screen = DefaultScreen(display);
    Window window = XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, 200, 200, 0,
                                        WhitePixel(display, screen), WhitePixel(display, screen));
    XStoreName(display, window, "decoy");
    // StructureNotifyMask makes MapNotify arrive on this connection, which AwaitEvent then waits
    // for.
    XSelectInput(display, window, StructureNotifyMask);
    XMapRaised(display, window);
    XSync(display, False);
    AwaitEvent(display, window, MapNotify, kServerStartMs);  // focus goes only to a viewable window
    XSetInputFocus(display, window, RevertToParent, CurrentTime);
    XSync(display, False);
    return window;
}

void XSession::CloseDecoy(unsigned long window) {
    auto* display = static_cast<::Display*>(connection_);
    XDestroyWindow(display, window);
    XSync(display, False);
}

Screenshot XSession::Shoot() {
    auto* display = static_cast<::Display*>(connection_);
    Window root = DefaultRootWindow(display);
    XWindowAttributes attributes;
    XGetWindowAttributes(display, root, &attributes);
    Screenshot shot{attributes.width, attributes.height, {}};
    XImage* image =
        XGetImage(display, root, 0, 0, unsigned(shot.width), unsigned(shot.height), AllPlanes, ZPixmap);
    if (!image) return Screenshot{};
    shot.pixels.resize(std::size_t(shot.width) * shot.height);
    for (int y = 0; y < shot.height; ++y) {
        for (int x = 0; x < shot.width; ++x)
            shot.pixels[std::size_t(y) * shot.width + x] = XGetPixel(image, x, y) & 0xFFFFFF;
    }
    XDestroyImage(image);
    return shot;
}
