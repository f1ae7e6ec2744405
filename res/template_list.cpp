#include "res/templates.h"

namespace res {

std::span<const DialogTemplate* const> AllDialogTemplates()
{
    static const DialogTemplate* const kAll[] = {&kStartupDialog};
    return kAll;
}

} // namespace res
