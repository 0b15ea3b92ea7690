#pragma once

#include "ui/characters/characters_panel_model.h"
#include "ui/characters/hero_profile_bar_model.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace tolveramin {

// The characters tab's view models as the window reaches them: the cards, the profiles bar
// under the cards' title, and the bar of the game tab's profile card (its own message). Made
// by the program, which owns them as this object's children. Main thread.
class CharactersTab : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the program")
    Q_PROPERTY(tolveramin::CharactersPanelModel* panel MEMBER m_panel CONSTANT)
    Q_PROPERTY(tolveramin::HeroProfileBarModel* bar MEMBER m_bar CONSTANT)
    Q_PROPERTY(tolveramin::HeroProfileBarModel* gameBar MEMBER m_gameBar CONSTANT)

public:
    CharactersTab(CharactersPanelModel* panel, HeroProfileBarModel* bar, HeroProfileBarModel* gameBar,
                  QObject* parent = nullptr);

private:
    CharactersPanelModel* m_panel;
    HeroProfileBarModel* m_bar;
    HeroProfileBarModel* m_gameBar;
};

}  // namespace tolveramin
