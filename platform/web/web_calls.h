#pragma once
// The functions of web_host.js that the web host calls. Those marked "yields" hand control to
// the page until they return (ASYNCIFY).
#include <cstdint>

extern "C" {
double quorvelt_web_now();                            // milliseconds, with fractions
void quorvelt_web_sleep(std::uint32_t milliseconds);  // yields
void quorvelt_web_wait_frame();                       // yields until the next animation frame
void quorvelt_web_yield();                            // yields once, without delay
void quorvelt_web_draw(const void* rgba, std::int32_t width, std::int32_t height);
int quorvelt_web_next_event();  // 0 when none is queued; see web_events.h
void quorvelt_web_message_box(const char* text, const char* caption);
void quorvelt_web_show_cursor(int visible);
void quorvelt_web_show_window(int visible, const char* title);
void quorvelt_web_ended(int status);
void quorvelt_web_report(const char* json);       // a result for the page: JSON text
int quorvelt_web_open_audio(std::uint32_t rate);  // 0: the page has no Web Audio
void quorvelt_web_close_audio();
}
