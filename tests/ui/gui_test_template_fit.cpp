// SPDX-License-Identifier: GPL-2.0-or-later
// Every control of the device page, the startup dialog and the index page lies whole inside its
// page or dialog, at the desktop's font; CTest runs these tests again at QT_SCALE_FACTOR=2.

#include "modal_runner.h"
#include "template_window.h"

#include "ui/dialog.h"
#include "ui/property_page.h"
#include "ui/property_sheet.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

using testing_ui::withTemplate;

std::string describe(const QRect& r)
{
    return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" +
           std::to_string(r.height());
}

TEST(TemplateFit, EveryControlLiesWholeInsideItsPageOrDialog)
{
    for (const int id : {102, 130, 131}) {
        SCOPED_TRACE(id);
        withTemplate(id, [&](ui::Dialog& window) {
            QWidget* client = window.widget();
            ASSERT_NE(client, nullptr);
            const QRect inside = client->rect();
            int controls = 0;
            for (QWidget* control : client->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
                if (!control->objectName().startsWith(QLatin1String("control")) || control->isHidden())
                    continue;
                ++controls;
                const ui::Window* object = ui::Window::FromWidget(control);
                EXPECT_TRUE(inside.contains(control->geometry()))
                    << control->objectName().toStdString() << " \"" << (object ? object->GetWindowText() : "")
                    << "\" at " << describe(control->geometry()) << " outside " << describe(inside);
            }
            EXPECT_GT(controls, 0);
            // A page is shown whole in its sheet.
            if (id != 130) {
                QWidget* area = client->parentWidget();
                ASSERT_NE(area, nullptr);
                EXPECT_TRUE(area->rect().contains(client->geometry()))
                    << "page at " << describe(client->geometry()) << " in " << describe(area->rect());
            }
        });
    }
}

} // namespace
