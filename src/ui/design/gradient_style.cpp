/*
 * Builds the preset table on first use and hands out references into it. Both the lookup by name
 * and the one accessor per preset go through all(), so they share one set of objects and nothing
 * is copied. The accessors pick their entry by position, which ties the order of the Index
 * enumerators to the order of the table rows.
 */
#include "ui/design/gradient_style.h"

namespace tolveramin {
namespace {

GradientStyle make(const char* name, std::array<std::uint32_t, 9> colors, std::uint32_t glow,
                   float phase)
{
    return GradientStyle{QString::fromLatin1(name), colors, glow, phase};
}

// Positions in the table of all(), so the two lists must change together: Dusk is 9 and has to
// stay the tenth row. The enum is unscoped so that its values index the vector without a cast.
enum Index { Ember, Lime, Emerald, Aqua, Orchid, Flare, Wave, Neon, Sunrise, Dusk, Azure, Rose };

}  // namespace

const std::vector<GradientStyle>& GradientStyle::all()
{
    // Filled once, on the first call, even when several threads arrive together. The vector is
    // const and never grows, so the references handed out keep pointing at the same entries.
    static const std::vector<GradientStyle> presets{
        make("ember", {0xE8401C, 0x1A0410, 0xE8401C, 0xF2300F, 0xE8260C, 0xF2300F, 0xFF7A2E,
                       0xFF6A1F, 0xFF7A2E}, 0xFF7A3A, 0.0f),
        make("lime", {0xD8F23A, 0xF2F23A, 0xC4F02E, 0xB8EE34, 0x7A3CFF, 0xB8EE34, 0xA6EC3C,
                      0x8C4AF0, 0xD8F23A}, 0xE6FF5A, 1.1f),
        make("emerald", {0x0E3A1A, 0x041208, 0x0E3A1A, 0x0A2410, 0x3FD06A, 0x0A2410, 0x48D878,
                         0x55E080, 0x48D878}, 0x6CF29A, 2.3f),
        make("aqua", {0x5BC8F0, 0x041A10, 0x5BC8F0, 0xE85AD8, 0x5BC8F0, 0x041A10, 0x041A10,
                      0x5BC8F0, 0xE85AD8}, 0x7AD8FF, 0.7f),
        make("orchid", {0xF08AD8, 0xB45AC8, 0xF08AD8, 0x9A3AB0, 0x14041C, 0x9A3AB0, 0xF08AD8,
                        0xB45AC8, 0xF08AD8}, 0xFFA0EA, 1.9f),
        make("flare", {0x4AB8F0, 0x061420, 0xFF4A1A, 0x061420, 0xFF5A1A, 0xFFE0E8, 0xFF3A10,
                       0x4AB8F0, 0x061420}, 0x5AC8FF, 2.8f),
        make("wave", {0xF050E0, 0xFF7A3A, 0xF050E0, 0x0A1A0A, 0x020802, 0x0A1A0A, 0xFF7A3A,
                      0xF050E0, 0xFF7A3A}, 0xD87AE8, 0.4f),
        make("neon", {0x0A2A0A, 0x020602, 0x0A2A0A, 0x58F018, 0x2A8A10, 0x58F018, 0x0A2A0A,
                      0x020602, 0x0A2A0A}, 0x8AF06A, 1.5f),
        make("sunrise", {0xF0408A, 0xFF0A78, 0xF0408A, 0xF06AC0, 0xFFF0F8, 0xF06AC0, 0x5A5AF8,
                         0x6A6AFF, 0x5A5AF8}, 0x8A8AFF, 2.0f),
        make("dusk", {0x8A6AF8, 0xE070F0, 0x8A6AF8, 0x40406A, 0x34345A, 0x40406A, 0x0A0A12,
                      0x020206, 0x0A0A12}, 0xC08AF8, 0.9f),
        make("azure", {0x101A5A, 0x182080, 0x101A5A, 0x2A3AD8, 0x7AC8FF, 0x2A3AD8, 0x101A5A,
                       0x182080, 0x101A5A}, 0x6AA0FF, 2.6f),
        make("rose", {0x0A1A10, 0xF03A6A, 0x0A1A10, 0xF03A6A, 0x080206, 0xF03A6A, 0x0A1A10,
                      0xF03A6A, 0x0A1A10}, 0xFF7AA0, 1.3f),
    };
    return presets;
}

const GradientStyle& GradientStyle::named(const QString& name)
{
    // The comparison is exact, case included: "lime" finds its row, while "Lime" runs through to
    // the fallback and gives ember.
    for (const GradientStyle& style : all())
        if (style.name == name) return style;
    // Valid because the table is never empty.
    return all().front();
}

const GradientStyle& GradientStyle::ember() { return all()[Ember]; }
const GradientStyle& GradientStyle::lime() { return all()[Lime]; }
const GradientStyle& GradientStyle::emerald() { return all()[Emerald]; }
const GradientStyle& GradientStyle::aqua() { return all()[Aqua]; }
const GradientStyle& GradientStyle::orchid() { return all()[Orchid]; }
const GradientStyle& GradientStyle::flare() { return all()[Flare]; }
const GradientStyle& GradientStyle::wave() { return all()[Wave]; }
const GradientStyle& GradientStyle::neon() { return all()[Neon]; }
const GradientStyle& GradientStyle::sunrise() { return all()[Sunrise]; }
const GradientStyle& GradientStyle::dusk() { return all()[Dusk]; }
const GradientStyle& GradientStyle::azure() { return all()[Azure]; }
const GradientStyle& GradientStyle::rose() { return all()[Rose]; }

}  // namespace tolveramin
