/*
 * Hands each call unchanged to the engine bound by reference at construction, so that engine must
 * outlive the link.
 */
#include "app/local_engine_link.h"

#include "localtts/local_voice_engine.h"

namespace tolveramin {

void LocalEngineLink::start(const QString& quality, bool listenOnly) { m_engine.start(quality, listenOnly); }
void LocalEngineLink::prepareQwen() { m_engine.prepareQwen(); }
void LocalEngineLink::prepareZonos() { m_engine.prepareZonos(); }
bool LocalEngineLink::hasZonos() const { return m_engine.hasZonos(); }

}  // namespace tolveramin
