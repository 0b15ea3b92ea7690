#pragma once

#include "core/enum_text.h"

namespace tolveramin {

// Shared by every subsystem; stored records hold the raw values.
enum class Gender { Female, Male, Unknown };
inline constexpr EnumText<Gender, 3> kGenderText{{{
    {Gender::Female, "female"}, {Gender::Male, "male"}, {Gender::Unknown, "unknown"}}}};

enum class HeroAge { Child, Young, Adult, Old };
inline constexpr EnumText<HeroAge, 4> kHeroAgeText{{{
    {HeroAge::Child, "child"}, {HeroAge::Young, "young"}, {HeroAge::Adult, "adult"},
    {HeroAge::Old, "old"}}}};

// A character without a temperament counts as neutral.
enum class Temperament { Neutral, Calm, Nervous, Rough, Cheerful, Cold };
inline constexpr EnumText<Temperament, 6> kTemperamentText{{{
    {Temperament::Neutral, "neutral"}, {Temperament::Calm, "calm"},
    {Temperament::Nervous, "nervous"}, {Temperament::Rough, "rough"},
    {Temperament::Cheerful, "cheerful"}, {Temperament::Cold, "cold"}}}};

}  // namespace tolveramin
