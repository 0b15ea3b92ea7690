/*
 * Reparents the tab's view models to this object, so they are deleted with it.
 */
#include "ui/characters/characters_tab.h"

#include "ui/characters/characters_panel_model.h"
#include "ui/characters/hero_profile_bar_model.h"

namespace tolveramin {

CharactersTab::CharactersTab(CharactersPanelModel* panel, HeroProfileBarModel* bar, HeroProfileBarModel* gameBar,
                             QObject* parent)
    : QObject(parent), m_panel(panel), m_bar(bar), m_gameBar(gameBar)
{
    // A null model is skipped; setParent detaches the others from any earlier parent.
    for (QObject* model : {static_cast<QObject*>(panel), static_cast<QObject*>(bar), static_cast<QObject*>(gameBar)})
        if (model) model->setParent(this);
}

}  // namespace tolveramin
