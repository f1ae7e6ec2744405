// SPDX-License-Identifier: GPL-2.0-or-later
// Group boxes of the real templates drawn as a dialog's: the template's rectangle, the top line
// through the middle of the title's height, the title breaking it, the framed controls below it.

#include "modal_runner.h"
#include "template_window.h"

#include "ui/detail/look.h"
#include "ui/dialog.h"
#include "ui/property_page.h"
#include "ui/property_sheet.h"

#include "res/dialog_template.h"
#include "res/templates.h"

#include <QGroupBox>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using testing_ui::withTemplate;

const res::DialogTemplate& templateOf(int id)
{
    return id == 130 ? res::kStartupDialog : res::kDevicePage;
}

const res::ControlTemplate* groupOf(int id, const char* title)
{
    for (const res::ControlTemplate& control : templateOf(id).controls) {
        if (control.kind == res::ControlClass::Button && (control.style & res::BS_TYPEMASK) == res::BS_GROUPBOX &&
            std::string(control.text) == title)
            return &control;
    }
    return nullptr;
}

QGroupBox* groupWidget(ui::Dialog& window, const char* title)
{
    for (QGroupBox* group : window.widget()->findChildren<QGroupBox*>()) {
        if (group->title() == QString::fromUtf8(title))
            return group;
    }
    return nullptr;
}

// The group box alone, drawn on a colour no part of it uses.
const QColor kUnpainted(255, 0, 255);

QImage paintAlone(QGroupBox& group)
{
    QImage image(group.size(), QImage::Format_RGB32);
    image.fill(kUnpainted);
    group.render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
    return image;
}

bool painted(const QImage& image, int x, int y)
{
    return image.pixelColor(x, y) != kUnpainted;
}

TEST(GroupBox, DrawnAsADialogsGroupBoxOnItsTemplatesRectangle)
{
    struct Case {
        int templateId;
        const char* title;
        std::vector<int> framed; // controls that stand inside the box
    };
    const Case cases[] = {
        {102, "Radix", {1031, 1032}},
        {102, "Bus:Dev:Fcn", {1035, 1036, 1037}},
        {130, "Driver", {1044, 1045, 1046}},
    };
    // In the flat look before the application asks for the three-dimensional one, and in it.
    struct LookRestorer {
        bool saved = ui::detail::threeDLook();
        ~LookRestorer() { ui::detail::setThreeDLook(saved); }
    } restore;
    for (const bool threeD : {false, true})
        for (const Case& c : cases) {
            SCOPED_TRACE(c.title);
            SCOPED_TRACE(threeD ? "3D look" : "flat look");
            ui::detail::setThreeDLook(threeD);
            const res::ControlTemplate* control = groupOf(c.templateId, c.title);
            ASSERT_NE(control, nullptr);
            withTemplate(c.templateId, [&](ui::Dialog& window) {
                QGroupBox* group = groupWidget(window, c.title);
                ASSERT_NE(group, nullptr);
                EXPECT_EQ(group->geometry(),
                          ui::dialogRectToPixels(QRect(control->x, control->y, control->cx, control->cy),
                                                 window.baseUnits()));

                const QImage image = paintAlone(*group);
                const int titleHeight = group->fontMetrics().height();
                const int line = titleHeight / 2;
                const int right = image.width() - 4; // away from the title
                // Above the top line nothing is drawn at the right; the line is at half the title.
                int top = 0;
                while (top < image.height() && !painted(image, right, top))
                    ++top;
                EXPECT_EQ(top, line);
                const QColor lineColour = image.pixelColor(right, line);
                // The title: its pixels above the line, and no line where it stands.
                int textLeft = image.width();
                int textRight = -1;
                for (int y = 0; y < line; ++y) {
                    for (int x = 0; x < image.width(); ++x) {
                        if (painted(image, x, y)) {
                            textLeft = std::min(textLeft, x);
                            textRight = std::max(textRight, x);
                        }
                    }
                }
                ASSERT_LE(textLeft, textRight) << "no title drawn above the line";
                EXPECT_GT(textLeft, 1) << "the title stands in from the corner";
                int lineInTitle = 0;
                for (int x = textLeft; x <= textRight; ++x)
                    lineInTitle += image.pixelColor(x, line) == lineColour ? 1 : 0;
                EXPECT_LE(lineInTitle, (textRight - textLeft + 1) / 4) << "the title does not break the line";
                // The line stops near the title, within a character's width.
                const int near = group->fontMetrics().averageCharWidth();
                EXPECT_TRUE(painted(image, textLeft - near, line)) << "the line runs up to the title";
                EXPECT_TRUE(painted(image, textRight + near, line)) << "and on after it";
                // The sides and the bottom line are the template's edges.
                EXPECT_TRUE(painted(image, 0, image.height() / 2 + line / 2));
                EXPECT_TRUE(painted(image, image.width() - 1, image.height() / 2 + line / 2));
                EXPECT_TRUE(painted(image, image.width() / 2, image.height() - 1));

                // Every framed control lies inside the frame, below its top line.
                for (const int id : c.framed) {
                    SCOPED_TRACE(id);
                    const QRect inside = window.GetDlgItem(id)->widget()->geometry();
                    EXPECT_GT(inside.top(), group->y() + line);
                    EXPECT_TRUE(group->geometry().contains(inside));
                }
                EXPECT_TRUE(group->testAttribute(Qt::WA_TransparentForMouseEvents));
            });
        }
}

} // namespace
