#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/toolkit/layout/LayoutDiagnostics.h"
#include "ui_toolkit/layout/BasicArranger.h"
#include "ui_toolkit/layout/Section.h"

namespace tavrel::test
{

/** The names of a section's children, in order. */
inline std::vector<std::string> childNames (const Layout::Section& s)
{
    std::vector<std::string> names;

    for (auto* child : s.getChildren())
        names.push_back (child->getName().toStdString());

    return names;
}

/** A section's arranger, which the test expects to be a BasicArranger. */
inline Layout::BasicArranger& arrangerOf (Layout::Section& s)
{
    return dynamic_cast<Layout::BasicArranger&> (*s.getArranger());
}

} // namespace tavrel::test
