#pragma once

#include <optional>

namespace tolveramin {

// The reader's stage, shown by the pipeline indicator. Raw values are the integers.
enum class Pipeline { Idle = 0, Watching = 1, Recognized = 2, Translating = 3, Speaking = 4 };

[[nodiscard]] inline std::optional<Pipeline> pipelineFromRaw(int raw)
{
    if (raw < 0 || raw > 4) return std::nullopt;
    return Pipeline(raw);
}

}  // namespace tolveramin
