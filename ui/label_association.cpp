// SPDX-License-Identifier: GPL-2.0-or-later
#include "ui/label_association.h"

#include <algorithm>
#include <cstddef>
#include <optional>

namespace ui {
namespace {

using res::ControlClass;
using res::ControlTemplate;

// In dialog units: how far a label may stand from the first field it names, and how far apart
// the fields of one multi-part label may be.
constexpr int kLabelGap = 8;
constexpr int kFieldGap = 4;

bool isField(const ControlTemplate& control)
{
    switch (control.kind) {
    case ControlClass::Edit:
    case ControlClass::ComboBox:
    case ControlClass::ListBox:
    case ControlClass::TreeView:
    case ControlClass::ProgressBar:
        return true;
    case ControlClass::Button:
    case ControlClass::Static:
        break;
    }
    return false;
}

bool isLabel(const ControlTemplate& control)
{
    if (control.kind != ControlClass::Static || control.text == nullptr || *control.text == '\0')
        return false;
    const res::Style kind = control.style & res::SS_TYPEMASK;
    return kind == res::SS_LEFT || kind == res::SS_CENTER || kind == res::SS_RIGHT;
}

bool isGroupBox(const ControlTemplate& control)
{
    return control.kind == ControlClass::Button && (control.style & res::BS_TYPEMASK) == res::BS_GROUPBOX;
}

bool sameLine(const ControlTemplate& a, const ControlTemplate& b)
{
    return std::max(a.y, b.y) < std::min(a.y + a.cy, b.y + b.cy);
}

bool inside(const ControlTemplate& inner, const ControlTemplate& outer)
{
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.cx <= outer.x + outer.cx &&
           inner.y + inner.cy <= outer.y + outer.cy;
}

std::string trimmed(std::string_view text)
{
    const auto first = text.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(' ');
    return std::string(text.substr(first, last - first + 1));
}

std::vector<std::string> labelParts(std::string_view text)
{
    std::vector<std::string> parts;
    for (;;) {
        const auto bar = text.find('|');
        parts.push_back(trimmed(withoutMnemonics(text.substr(0, bar))));
        if (bar == std::string_view::npos)
            break;
        text.remove_prefix(bar + 1);
    }
    return parts;
}

// The fields on one side of a label, on its line, nearest first, with their gaps.
struct Neighbour {
    std::size_t index;
    int gap;
};

std::vector<Neighbour> fieldsBeside(std::span<const ControlTemplate> controls, const ControlTemplate& label,
                                    bool toTheRight)
{
    std::vector<Neighbour> found;
    for (std::size_t i = 0; i < controls.size(); ++i) {
        const ControlTemplate& field = controls[i];
        if (!isField(field) || !sameLine(field, label))
            continue;
        const int gap = toTheRight ? field.x - (label.x + label.cx) : label.x - (field.x + field.cx);
        if (gap >= -1)
            found.push_back({i, gap});
    }
    std::sort(found.begin(), found.end(), [](const Neighbour& a, const Neighbour& b) { return a.gap < b.gap; });
    return found;
}

} // namespace

std::string withoutMnemonics(std::string_view text)
{
    // "&x" shows as an underlined x and "&&" as one ampersand; a trailing "&" shows nothing.
    std::string plain;
    plain.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '&') {
            plain.push_back(text[i]);
        } else if (i + 1 < text.size()) {
            plain.push_back(text[i + 1]);
            ++i;
        }
    }
    return plain;
}

std::vector<std::string> fieldNames(const res::DialogTemplate& dialog)
{
    const std::span<const ControlTemplate> controls = dialog.controls;
    std::vector<std::string> names(controls.size());
    std::vector<bool> named(controls.size(), false);

    for (const ControlTemplate& label : controls) {
        if (!isLabel(label))
            continue;
        const std::vector<Neighbour> left = fieldsBeside(controls, label, false);
        const std::vector<Neighbour> right = fieldsBeside(controls, label, true);
        // The label faces the side whose nearest field stands closer.
        std::optional<bool> facesRight;
        const bool leftNear = !left.empty() && left.front().gap <= kLabelGap;
        const bool rightNear = !right.empty() && right.front().gap <= kLabelGap;
        if (leftNear && rightNear)
            facesRight = right.front().gap < left.front().gap;
        else if (leftNear || rightNear)
            facesRight = rightNear;
        if (!facesRight)
            continue;

        const std::vector<Neighbour>& side = *facesRight ? right : left;
        const std::vector<std::string> parts = labelParts(label.text);
        std::vector<std::size_t> taken{side.front().index};
        for (std::size_t k = 1; k < side.size() && taken.size() < parts.size(); ++k) {
            const ControlTemplate& previous = controls[taken.back()];
            const ControlTemplate& next = controls[side[k].index];
            const int gap = *facesRight ? next.x - (previous.x + previous.cx) : previous.x - (next.x + next.cx);
            if (gap > kFieldGap)
                break;
            taken.push_back(side[k].index);
        }
        // Parts read left to right, as the fields stand.
        std::sort(taken.begin(), taken.end(),
                  [&](std::size_t a, std::size_t b) { return controls[a].x < controls[b].x; });
        for (std::size_t k = 0; k < taken.size(); ++k) {
            if (named[taken[k]])
                continue;
            // With fewer parts than fields the whole text names each of them.
            names[taken[k]] = parts.size() == taken.size() ? parts[k] : trimmed(withoutMnemonics(label.text));
            named[taken[k]] = true;
        }
    }

    for (std::size_t i = 0; i < controls.size(); ++i) {
        if (named[i] || !isField(controls[i]))
            continue;
        for (const ControlTemplate& group : controls) {
            if (isGroupBox(group) && group.text != nullptr && *group.text != '\0' && inside(controls[i], group)) {
                names[i] = trimmed(withoutMnemonics(group.text));
                break;
            }
        }
    }
    return names;
}

} // namespace ui
