// SPDX-License-Identifier: GPL-2.0-or-later
// The About box's template with its icons, and the painting primitives a minimised window
// uses to draw its icon.

#include "modal_runner.h"

#include "ui/dialog.h"
#include "ui/paint_dc.h"
#include "ui/resources.h"

#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(AboutTemplate, ShowsBothIconsTheTextsAndEndsFromItsOkButton)
{
    struct Way {
        Qt::Key key;
        int result;
    };
    for (const Way way : {Way{Qt::Key_Return, ui::IDOK}, Way{Qt::Key_Escape, ui::IDCANCEL}}) {
        ui::Dialog about(100);
        const int result = testing_ui::runModal(about, [&] {
            QWidget* window = about.widget();
            EXPECT_EQ(window->windowTitle(), QStringLiteral("About Slotweave"));
            const ui::BaseUnits base = about.baseUnits();
            EXPECT_EQ(window->size(), QSize(ui::horizontalPixels(217, base), ui::verticalPixels(55, base)));

            std::vector<QLabel*> icons;
            QStringList texts;
            for (QLabel* label : window->findChildren<QLabel*>()) {
                if (!label->pixmap().isNull())
                    icons.push_back(label);
                else
                    texts << label->text();
            }
            ASSERT_EQ(icons.size(), 2u);
            for (std::size_t i = 0; i < icons.size(); ++i) {
                const unsigned id = i == 0 ? 128 : 130;
                SCOPED_TRACE(id);
                const QImage expected =
                    ui::LoadIcon(id).pixmap(32, 32).toImage().convertToFormat(QImage::Format_ARGB32);
                EXPECT_EQ(icons[i]->pixmap().toImage().convertToFormat(QImage::Format_ARGB32), expected);
                EXPECT_EQ(icons[i]->pos(),
                          QPoint(ui::horizontalPixels(9, base), ui::verticalPixels(i == 0 ? 6 : 32, base)));
            }
            EXPECT_EQ(texts, (QStringList{"Slotweave Version 1.0", "Copyright (C) 2024\nthe Slotweave authors"}));
            auto* ok = qobject_cast<QPushButton*>(about.GetDlgItem(ui::IDOK)->widget());
            ASSERT_NE(ok, nullptr);
            EXPECT_TRUE(ok->isDefault());
            QTest::keyClick(ok, way.key);
        });
        EXPECT_EQ(result, way.result);
    }
}

// Paints its icon centred while minimised, as the browser sheet does.
class IconWhenMinimised : public ui::Dialog {
public:
    IconWhenMinimised() : Dialog(100) {}
    QIcon icon;
    QPoint drawnAt{-1, -1};

protected:
    void OnPaint() override
    {
        if (!IsIconic()) {
            Dialog::OnPaint();
            return;
        }
        ui::PaintDC dc(*this);
        SendMessage(ui::WM_ICONERASEBKGND, dc.handle(), 0);
        const int cx = ui::GetSystemMetrics(ui::SM_CXICON);
        const int cy = ui::GetSystemMetrics(ui::SM_CYICON);
        const ui::Rect client = GetClientRect();
        drawnAt = QPoint((client.Width() - cx + 1) / 2, (client.Height() - cy + 1) / 2);
        dc.DrawIcon(drawnAt.x(), drawnAt.y(), icon);
    }
};

QImage paintedBackground(QWidget& window)
{
    QImage image(window.size(), QImage::Format_ARGB32);
    image.fill(Qt::magenta);
    window.render(&image, QPoint(), QRegion(), QWidget::DrawWindowBackground);
    return image;
}

TEST(MinimisedPainting, TheIconIsDrawnCentredOnTheErasedBackgroundOnlyWhileMinimised)
{
    IconWhenMinimised dialog;
    testing_ui::runModal(dialog, [&] {
        dialog.icon = ui::LoadIcon(128);
        EXPECT_EQ(ui::GetSystemMetrics(ui::SM_CXICON), 32);
        QWidget* window = dialog.widget();
        const QImage iconImage = dialog.icon.pixmap(32, 32).toImage().convertToFormat(QImage::Format_ARGB32);

        QImage normal = paintedBackground(*window);
        EXPECT_EQ(dialog.drawnAt, QPoint(-1, -1));

        dialog.SendMessage(ui::WM_SYSCOMMAND, ui::SC_MINIMIZE, 0);
        ASSERT_EQ(dialog.IsIconic(), ui::TRUE);
        const QImage minimised = paintedBackground(*window);
        const QPoint at((window->width() - 32 + 1) / 2, (window->height() - 32 + 1) / 2);
        EXPECT_EQ(dialog.drawnAt, at);
        // Every opaque pixel of the icon is in place; around it, the erased window background.
        int compared = 0;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                if (qAlpha(iconImage.pixel(x, y)) == 255) {
                    EXPECT_EQ(minimised.pixel(at.x() + x, at.y() + y), iconImage.pixel(x, y)) << x << "," << y;
                    ++compared;
                }
        EXPECT_GT(compared, 200);
        EXPECT_EQ(QColor(minimised.pixel(0, 0)), window->palette().color(QPalette::Window));
        EXPECT_NE(normal.pixel(at.x() + 1, at.y() + 2), iconImage.pixel(1, 2)); // the bracket is not there normally
        dialog.SendMessage(ui::WM_SYSCOMMAND, ui::SC_RESTORE, 0);
        dialog.EndDialog(ui::IDOK);
    });
}

} // namespace
