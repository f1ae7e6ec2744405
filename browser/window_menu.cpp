// SPDX-License-Identifier: GPL-2.0-or-later
#include "browser/window_menu.h"

#include "ui/application.h"
#include "ui/resources.h"
#include "ui/system_menu.h"

namespace {
constexpr unsigned kStringAboutItem = 101;
} // namespace

void AppendAboutItem(ui::SystemMenu* menu)
{
    if (menu == nullptr)
        return;
    const std::string about = ui::LoadString(kStringAboutItem).value_or(std::string());
    if (about.empty())
        return;
    menu->AppendMenu(ui::MF_SEPARATOR);
    menu->AppendMenu(ui::MF_STRING, IDM_ABOUTBOX, about);
}

QIcon ApplicationIcon()
{
    if (ui::Application* app = ui::Application::instance())
        return app->LoadIcon(kApplicationIconId);
    return ui::LoadIcon(kApplicationIconId);
}
