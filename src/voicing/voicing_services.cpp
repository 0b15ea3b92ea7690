/*
 * Gives voicing a log writer and a random source that fall back to shared ones when no callback is
 * set.
 */
#include "voicing/voicing_services.h"

#include "core/diagnostics.h"

#include <QRandomGenerator>

namespace tolveramin {

void VoicingServices::write(const QString& message) const
{
    if (log) log(message);
    else Diagnostics::write(message);
}

double VoicingServices::uniform() const
{
    return random ? random() : QRandomGenerator::global()->generateDouble();
}

}  // namespace tolveramin
