/*
 * Keeps one GameLoudness for the whole program, built on first use.
 */
#include "speakers/game_loudness.h"

namespace tolveramin {

GameLoudness& GameLoudness::shared()
{
    static GameLoudness loudness;
    return loudness;
}

}  // namespace tolveramin
