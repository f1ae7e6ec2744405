// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

// What the first window needs and the GUI thread need not do itself, begun on threads of their
// own so that it runs beside the start instead of in it: the system's font configuration, which
// Qt reads in full before it lays out the first text (begun before Qt comes up: it needs nothing
// of Qt), and the images of the icons the program names, decoded from PNG while the first
// window is made (begun once the application exists, which Qt's image readers need).

#include <QImage>

#include <future>
#include <map>
#include <utility>
#include <vector>

namespace ui::detail {

// The images of one icon, each with the size it is drawn at.
using IconImages = std::vector<std::pair<int, QImage>>;

// The icon resources of `id` that exist, each with its size, largest first.
std::vector<std::pair<int, QString>> IconFiles(unsigned id);

class StartAhead {
public:
    // Starts loading the font configuration.
    StartAhead();
    // Waits for what is still running: no thread outlives the application.
    ~StartAhead();
    StartAhead(const StartAhead&) = delete;
    StartAhead& operator=(const StartAhead&) = delete;

    // Waits until the font configuration is loaded, so that Qt does not load a second one.
    void waitForFonts();
    // Starts decoding icons `ids`, the ones the first window shows; once the application exists.
    void startIcons(const std::vector<unsigned>& ids);
    // The images of icon `id`, waited for, when it was one of those started; nullptr otherwise.
    const IconImages* icon(unsigned id);

    // The object of the running application's start, if there is one.
    static StartAhead* current();

private:
    std::future<void> m_fonts;
    std::future<std::map<unsigned, IconImages>> m_iconWork;
    std::map<unsigned, IconImages> m_icons;
    bool m_iconsTaken = false;
    StartAhead* m_previous;
};

} // namespace ui::detail
