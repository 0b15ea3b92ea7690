#pragma once

namespace tolveramin {

// What reading asks of the voice prints: those of the character library's current profile,
// loaded when reading starts. Main thread.
class ProfileVoicePrints {
public:
    virtual ~ProfileVoicePrints() = default;
    virtual void loadCurrentProfile() = 0;
};

}  // namespace tolveramin
