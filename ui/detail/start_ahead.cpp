// SPDX-License-Identifier: GPL-2.0-or-later
#include "ui/detail/start_ahead.h"

#include <QFile>
#include <QImageReader>

#include <array>
#include <clocale>
#include <exception>

#ifdef SLOTWEAVE_HAVE_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif

namespace ui::detail {
namespace {

// Every size an icon is drawn at, so that each place it shows (title bar, task switcher, dock)
// picks a drawn image rather than a scaled one.
constexpr std::array kIconSizes{256, 128, 64, 48, 32, 24, 22, 16};

StartAhead* g_current = nullptr;

// Runs `work` on a thread of its own; where no thread can be had, on this one when its result is
// asked for; where not even that can be had, not at all (an invalid future: the caller does the
// work the usual way).
template <typename Work> auto Begin(Work work) -> std::future<decltype(work())>
{
    try {
        return std::async(std::launch::async, work);
    } catch (const std::exception&) {
    }
    try {
        return std::async(std::launch::deferred, work);
    } catch (const std::exception&) {
        return {};
    }
}

std::map<unsigned, IconImages> DecodeIcons(const std::vector<unsigned>& ids)
{
    std::map<unsigned, IconImages> icons;
    for (const unsigned id : ids) {
        IconImages& images = icons[id];
        for (const auto& [size, path] : IconFiles(id)) {
            QImage image;
            if (!QImageReader(path).read(&image))
                continue;
            // In the form the window system's pixmaps hold, so that taking one copies no more.
            if (image.hasAlphaChannel())
                image.convertTo(QImage::Format_ARGB32_Premultiplied);
            images.emplace_back(size, std::move(image));
        }
    }
    return icons;
}

} // namespace

std::vector<std::pair<int, QString>> IconFiles(unsigned id)
{
    std::vector<std::pair<int, QString>> files;
    for (const int size : kIconSizes) {
        QString path = QStringLiteral(":/icons/%1-%2.png").arg(id).arg(size);
        if (QFile::exists(path))
            files.emplace_back(size, std::move(path));
    }
    return files;
}

StartAhead::StartAhead() : m_previous(g_current)
{
    g_current = this;
#ifdef SLOTWEAVE_HAVE_FONTCONFIG
    // The locale the application sets as it comes up (QCoreApplication takes the environment's),
    // set first: the configuration is read under it, and the application's own setting then
    // changes nothing under the reading thread.
    std::setlocale(LC_ALL, "");
    m_fonts = Begin([] { FcInit(); });
#endif
}

void StartAhead::startIcons(const std::vector<unsigned>& ids)
{
    if (!ids.empty() && !m_iconWork.valid() && !m_iconsTaken)
        m_iconWork = Begin([ids] { return DecodeIcons(ids); });
}

StartAhead::~StartAhead()
{
    g_current = m_previous;
    waitForFonts();
    if (m_iconWork.valid())
        m_iconWork.wait();
}

void StartAhead::waitForFonts()
{
    if (m_fonts.valid())
        m_fonts.get();
}

const IconImages* StartAhead::icon(unsigned id)
{
    if (!m_iconsTaken && m_iconWork.valid()) {
        m_icons = m_iconWork.get();
        m_iconsTaken = true;
    }
    const auto found = m_icons.find(id);
    return found != m_icons.end() ? &found->second : nullptr;
}

StartAhead* StartAhead::current()
{
    return g_current;
}

} // namespace ui::detail
