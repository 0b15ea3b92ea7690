#include "core/game_loudness.h"

namespace tolveramin {

GameLoudness& GameLoudness::shared()
{
    static GameLoudness instance;
    return instance;
}

}  // namespace tolveramin
