#pragma once
// A private X server for end-to-end tests: Xvfb on a free display, programs started on it,
// screenshots of its root window, window lookups, close requests and resizes through Xlib,
// key presses and focus changes sent with xdotool. No window manager runs.
#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

struct Screenshot {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;  // 0x00RRGGBB, top row first
    std::uint32_t At(int x, int y) const { return pixels[std::size_t(y) * width + x]; }
};

class XSession {
  public:
    XSession(int width, int height);  // starts Xvfb; Ok() tells whether it came up
    ~XSession();
    XSession(const XSession&) = delete;
    XSession& operator=(const XSession&) = delete;

    bool Ok() const { return display_ > 0; }
    std::string Display() const { return ":" + std::to_string(display_); }

    // Runs command (a shell line) with DISPLAY set; stderr goes to the file given.
    pid_t Start(const std::string& command, const std::string& stderrPath);
    // Waits up to timeoutMs for pid to end; its exit status, or -1 if still running (then killed).
    int Wait(pid_t pid, int timeoutMs);
    bool Running(pid_t pid);

    std::string FindWindow(const std::string& title, int timeoutMs);  // a shown window's id, "" if none
    bool Focus(const std::string& window);
    bool Key(const std::string& window, const std::string& key);
    std::string Geometry(const std::string& window);  // "WIDTHxHEIGHT"
    struct Place {
        int x = 0, y = 0, width = 0, height = 0;
    };
    Place Where(const std::string& window);
    void Resize(const std::string& window, int width, int height);
    // What a window manager sends when the user clicks a window's close button.
    void RequestClose(const std::string& window);
    // A plain window of our own that takes the focus away; returns its id.
    unsigned long OpenDecoy();
    void CloseDecoy(unsigned long window);
    Screenshot Shoot();

  private:
    std::string Run(const std::string& command);  // xdotool and the like, with DISPLAY set; stdout
    std::string ShownWindowTitled(const std::string& title);
    int display_ = -1;
    pid_t server_ = -1;
    void* connection_ = nullptr;  // Xlib's Display*
};
