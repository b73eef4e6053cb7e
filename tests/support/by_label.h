#pragma once

#include <string>

namespace vellir::testing {

// Names each case of a parameterised suite after its row's `label`.
struct ByLabel {
    template <typename Info>
    std::string operator()(const Info& info) const
    {
        return info.param.label;
    }
};

}  // namespace vellir::testing
