#pragma once

#include "core/gender.h"

#include <QString>

namespace tolveramin {

// The gender a speaker's given name tells. The first word of the name is looked up in the
// table of common given names of Russian, Ukrainian, English, Spanish and Portuguese
// (data/speakers/given_names.json, with the game characters of known_genders.json); a name
// the table gives to both («Саша», "Alex") tells nothing. A Cyrillic name the table does not
// hold is told by its ending: -а or -я is female («Зарина», «Даринка»); the male names that end
// so (Никита, Илья, Фома, Лука, …) are in the table. Any thread.
namespace GivenNames {

[[nodiscard]] Gender of(const QString& name);

}  // namespace GivenNames
}  // namespace tolveramin
