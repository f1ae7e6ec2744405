// SPDX-License-Identifier: GPL-2.0-or-later
#include "browser/compare_session.h"

#include "browser/compare_wait.h"
#include "browser/device_page.h"
#include "ui/file_dialog.h"
#include "ui/property_sheet.h"

#include <QMessageBox>
#include <QObject>
#include <QWidget>

#include <memory>
#include <unordered_map>

namespace browser {
namespace {

constexpr const char* kCompareTitle = "Compare";
constexpr const char* kHolderName = "busComparison";

// The comparison, owned by the sheet's window: it goes with the window.
class ComparisonHolder : public QObject {
public:
    ComparisonHolder(QWidget* window, std::unique_ptr<BusComparison> comparison,
                     std::unordered_map<int, std::size_t> functionOfPage)
        : QObject(window), m_comparison(std::move(comparison)), m_functionOfPage(std::move(functionOfPage))
    {
        setObjectName(QString::fromLatin1(kHolderName));
    }

    [[nodiscard]] const BusComparison& comparison() const { return *m_comparison; }
    [[nodiscard]] std::optional<std::size_t> functionOfPage(int page) const
    {
        const auto found = m_functionOfPage.find(page);
        return found != m_functionOfPage.end() ? std::optional<std::size_t>(found->second) : std::nullopt;
    }

private:
    std::unique_ptr<BusComparison> m_comparison;
    std::unordered_map<int, std::size_t> m_functionOfPage;
};

ComparisonHolder* Holder(const ui::PropertySheet& sheet)
{
    QWidget* window = sheet.widget();
    return window != nullptr
               ? window->findChild<ComparisonHolder*>(QString::fromLatin1(kHolderName), Qt::FindDirectChildrenOnly)
               : nullptr;
}

} // namespace

const BusComparison* SheetComparison(const ui::PropertySheet& sheet)
{
    const ComparisonHolder* holder = Holder(sheet);
    return holder != nullptr ? &holder->comparison() : nullptr;
}

std::optional<std::size_t> ComparedFunctionOfPage(const ui::PropertySheet& sheet, int page)
{
    const ComparisonHolder* holder = Holder(sheet);
    return holder != nullptr ? holder->functionOfPage(page) : std::nullopt;
}

std::optional<std::string> StartComparison(ui::PropertySheet& sheet, const std::string& path)
{
    QWidget* window = sheet.widget();
    if (window == nullptr)
        return path + ": the sheet is not shown";
    std::vector<ShownRecord> shown;
    std::unordered_map<int, std::size_t> functionOfPage;
    for (int i = 0; i < sheet.GetPageCount(); ++i) {
        ui::PropertyPage* page = sheet.GetPage(i);
        if (page == nullptr || !page->IsKindOf(&PCIData::runtimeClass))
            continue;
        const auto& device = static_cast<const PCIData&>(*page);
        functionOfPage.emplace(i, shown.size());
        shown.push_back({device.m_record, device.m_recordBytes});
    }
    ComparisonOutcome outcome = WaitForComparison(*window, path, std::move(shown));
    if (outcome.cancelled || outcome.comparison == nullptr)
        return outcome.cancelled ? std::nullopt : std::optional<std::string>(std::move(outcome.failure));
    EndComparison(sheet);
    new ComparisonHolder(window, std::move(outcome.comparison), std::move(functionOfPage));
    return std::nullopt;
}

bool CompareBusWith(ui::PropertySheet& sheet)
{
    QWidget* window = sheet.widget();
    if (window == nullptr)
        return false;
    ui::FileDialog dialog("txt", "", kCompareFilter, &sheet);
    dialog.SetTitle(kCompareTitle);
    if (dialog.DoModal() != ui::IDOK)
        return false;
    const std::optional<std::string> failure = StartComparison(sheet, dialog.GetPathName());
    if (!failure)
        return SheetComparison(sheet) != nullptr;
    auto* box =
        new QMessageBox(QMessageBox::Warning, QString::fromLatin1(kCompareTitle),
                        QStringLiteral("The bus could not be compared.\n\n%1").arg(QString::fromStdString(*failure)),
                        QMessageBox::Ok, window);
    box->setObjectName(QString::fromLatin1(kCompareFailedBoxName));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
    return false;
}

void EndComparison(ui::PropertySheet& sheet)
{
    delete Holder(sheet);
}

} // namespace browser
