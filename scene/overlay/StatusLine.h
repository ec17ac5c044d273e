// A short line under the statistics rows for about two seconds: what a key has just done
// ("saved screen03.png") or why it did nothing ("cube maps are not available here: ...").
// The text is in the language of the moment it was said, in ASCII as the font shows it.
#pragma once

#include <string>

struct StatusLine {
    static constexpr double Seconds = 2;

    std::string text;
    double until = 0;  // the scene's clock (Scene::clock) when it goes

    void Say(std::string line, double now) {
        text = std::move(line);
        until = now + Seconds;
    }
    bool Shown(double now) const { return !text.empty() && now < until; }
};
