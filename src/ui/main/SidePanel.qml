import QtQuick
import Tolveramin.Design
import Tolveramin.Game
import Tolveramin.Journal
import Tolveramin.Voices
import Tolveramin.Sound
import Tolveramin.Studio
import Tolveramin.Video
import Tolveramin.Characters

// One panel of the side column, by its id. A panel whose model was not handed in (a view
// test that builds only part of the window) is left out.
Item {
    id: slot
    required property var panel
    required property QtObject reader
    required property QtObject settings
    property QtObject clients: null
    property QtObject voices: null
    property QtObject journal: null
    property QtObject captions: null
    property QtObject credits: null
    property QtObject fileDub: null
    property QtObject videoSettings: null
    property QtObject game: null
    // The sound tab's panel models.
    property QtObject sound: null
    // The characters tab's voice studio.
    property QtObject studio: null
    // The characters tab's models (the cards, and a profiles bar for each place).
    property QtObject characters: null
    property bool expert: false

    implicitHeight: loader.item ? loader.item.implicitHeight : 0
    // A panel with nothing to show (the credits card without a saved key) takes no place in
    // the column: the column's spacing would stand as an empty gap above the next card.
    // (Its own `shown`, not `visible`: an item's visible follows its parent's, so it would
    // never come back once the slot is hidden.)
    visible: loader.item !== null && (loader.item.shown === undefined || loader.item.shown)

    Loader {
        id: loader
        anchors.fill: parent
        sourceComponent: (slot.panel.id === "voices" || slot.panel.id === "voicesAll") && slot.voices ? voicesPanel
                       : slot.panel.id === "session" && slot.journal ? sessionPanel
                       : slot.panel.id === "videoPanel" && slot.captions ? videoPanel
                       : slot.panel.id === "credits" && slot.credits ? creditsPanel
                       : slot.panel.id === "fileDub" && slot.fileDub ? fileDubPanel
                       : slot.panel.id === "dubLanguage" && slot.game ? dubLanguagePanel
                       : slot.panel.id === "gameAudio" && slot.game ? gameAudioPanel
                       : slot.panel.id === "pronunciation" && slot.game && slot.game.pronunciation ? pronunciationPanel
                       : slot.panel.id === "voiceFilter" && slot.sound ? voiceFilterPanel
                       : slot.panel.id === "rate" && slot.sound ? ratePanel
                       : slot.panel.id === "detection" && slot.sound ? detectionPanel
                       : slot.panel.id === "translator" && slot.sound ? translatorPanel
                       : slot.panel.id === "voiceStudio" && slot.studio ? studioPanel
                       : slot.panel.id === "characters" && slot.characters ? charactersPanel
                       : slot.panel.id === "gameProfile" && slot.characters ? gameProfilePanel
                       : slot.panel.id === "source" || slot.panel.id === "zone" ? sourcePanel : null
    }
    Component {
        id: sourcePanel
        SourcePanel {
            reader: slot.reader
            settings: slot.settings
            clients: slot.clients
            zoneOnly: slot.panel.id === "zone"
        }
    }
    Component {
        id: voicesPanel
        VoicesPanel {
            // The heroes' tab shows the passers-by part, the other tabs the whole panel.
            panel: slot.panel.id === "voices" ? slot.voices.passersBy : slot.voices
            creditsPanel: slot.credits ? compactCredits : null
        }
    }
    Component {
        id: compactCredits
        CreditsPanel {
            settings: slot.settings
            meter: slot.credits
            compact: true
        }
    }
    Component {
        id: sessionPanel
        SessionPanel {
            journal: slot.journal
            reader: slot.reader
            fill: slot.panel.natural ? false : undefined
        }
    }
    Component {
        id: videoPanel
        VideoPanel {
            captions: slot.captions
            model: slot.videoSettings
            reader: slot.reader
            dubSwitch: slot.game ? slot.game.dubSwitch : null
            translator: slot.sound ? slot.sound.videoTranslator : null
            expert: slot.expert
            title: slot.panel.title
            fill: slot.panel.natural ? false : undefined
        }
    }
    Component {
        id: creditsPanel
        CreditsPanel {
            settings: slot.settings
            meter: slot.credits
        }
    }
    Component {
        id: fileDubPanel
        FileDubCard {
            model: slot.fileDub
            dubSwitch: slot.game ? slot.game.dubSwitch : null
            title: slot.panel.title
            fill: slot.panel.natural ? false : undefined
        }
    }
    Component {
        id: dubLanguagePanel
        DubLanguageCard {
            tab: slot.game
            expert: slot.expert
            translator: slot.sound ? slot.sound.gameTranslator : null
            serviceSection: slot.voices ? dubServiceSection : null
            localEngineSection: slot.voices && slot.voices.localEngine ? dubLocalEngine : null
            ruEnginePicker: slot.voices && slot.voices.localEngine && slot.voices.localEngine.ruEngine ? dubRuEngine : null
            title: slot.panel.title
            fill: slot.panel.natural ? false : undefined
        }
    }
    // The voices panel's service part, set inside the dub language card.
    Component {
        id: dubServiceSection
        VoicesPanel {
            panel: slot.voices.service
            embedded: true
            creditsPanel: slot.credits ? compactCredits : null
        }
    }
    Component {
        id: dubLocalEngine
        LocalEngineSection { model: slot.voices.localEngine }
    }
    Component {
        id: dubRuEngine
        RuEnginePicker { model: slot.voices.localEngine.ruEngine }
    }
    Component {
        id: gameAudioPanel
        GameAudioPanel {
            model: slot.game.audio
            title: slot.panel.title
            fill: slot.panel.natural ? false : undefined
        }
    }
    Component {
        id: pronunciationPanel
        PronunciationPanel {
            model: slot.game.pronunciation
            title: slot.panel.title
            fill: slot.panel.natural ? false : undefined
        }
    }
    Component {
        id: voiceFilterPanel
        VoiceFilterPanel { model: slot.sound.voiceFilter; fill: slot.panel.natural ? false : undefined }
    }
    Component {
        id: ratePanel
        RatePanel { model: slot.sound.rate; fill: slot.panel.natural ? false : undefined }
    }
    Component {
        id: detectionPanel
        DetectionPanel {
            model: slot.sound.detection
            reader: slot.reader
            fill: slot.panel.natural ? false : undefined
        }
    }
    Component {
        id: translatorPanel
        TranslatorPanel {
            model: slot.sound.translator
            title: slot.panel.title
            fill: slot.panel.natural ? false : undefined
        }
    }
    Component {
        id: studioPanel
        VoiceStudioCard {
            model: slot.studio
            title: slot.panel.title
            fill: slot.panel.natural ? false : undefined
        }
    }
    Component {
        id: charactersPanel
        CharactersPanel {
            model: slot.characters.panel
            bar: slot.characters.bar
            fill: slot.panel.natural ? false : undefined
        }
    }
    Component {
        id: gameProfilePanel
        GameProfileCard {
            model: slot.characters.gameBar
            fill: slot.panel.natural ? false : undefined
        }
    }
}
