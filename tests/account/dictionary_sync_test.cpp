/*
 * Checks how the local pronunciation list and the account's dictionary row are brought together,
 * and that an edit stays on one side until the other has it. Three things steer a sync: the stored
 * owner of the local list, its unsent flag and the row on the service. Edits reach the service by
 * a delayed upload, which the tests trigger by advancing the sleeper, or by a sync, which they run
 * directly. What was sent is counted from the service's request record, cleared beforehand.
 */
#include "account_fixture.h"

#include <QSignalSpy>

namespace tolveramin::testing {
namespace {

using namespace Qt::StringLiterals;
using Entry = Pronunciation::Entry;

class DictionarySyncTest : public AccountFixture {
protected:
    // The local list as the program left it: `owner` (empty: none), the unsent flag.
    void local(const QList<Entry>& entries, const QString& ownerID, bool unsent)
    {
        // The list is filled as if it came from the account, so that it does not pass for an edit
        // by the user. Owner and flag are written after it, so they hold whatever filling the list
        // did to them.
        pronunciation.setApplyingRemote(true);
        pronunciation.setEntries(entries);
        pronunciation.setApplyingRemote(false);
        // No owner is a missing key, not an empty string.
        if (ownerID.isEmpty()) defaults.remove(DictionarySync::kOwnerKey);
        else defaults.setString(DictionarySync::kOwnerKey, ownerID);
        defaults.setBool(Pronunciation::kDirtyKey, unsent);
    }
    // Counts the dictionary requests that are not GET: three requests with one GET among them make
    // two uploads.
    qsizetype uploads() const { return requestsTo(u"/rest/v1/user_dictionary"_s).size() - downloads(); }
    qsizetype downloads() const
    {
        qsizetype n = 0;
        for (const auto& r : requestsTo(u"/rest/v1/user_dictionary"_s)) n += r.method == "GET";
        return n;
    }
};

// Which list wins at a re-sync, by the owner of the local list, its unsent flag and the
// account's row.
TEST_F(DictionarySyncTest, OwnerAndUnsentFlagDecideWhichListWins)
{
    struct Case {
        const char* name;
        const char* owner;  // "", "me" or "other"
        bool unsent;
        std::optional<QStringList> row;  // the account's words; none: no row
        QStringList localWords;
        QStringList after;               // the local list afterwards
        bool uploaded;
        bool unsentAfter;
    };
    // A list without an owner is merged with the row. My own unsent list replaces the row, so Anna
    // on the account gives way to Boris. My own sent list gives way to the row; if there is no
    // row, a list that is not empty is uploaded to make one. Another account's list is dropped and
    // never uploaded, even when that leaves the user with an empty list, because its words must
    // not end up in this account.
    const Case cases[] = {
        {"no owner: merged", "", true, QStringList{"Anna"}, {"Boris"}, {"Anna", "Boris"}, true, false},
        {"mine, unsent: mine goes up", "me", true, QStringList{"Anna"}, {"Boris"}, {"Boris"}, true, false},
        {"mine, sent, row changed elsewhere", "me", false, QStringList{"Anna", "Vera"}, {"Anna"}, {"Anna", "Vera"}, false, false},
        {"mine, sent, no row, nothing here", "me", false, std::nullopt, {}, {}, false, false},
        {"mine, sent, no row, a list here", "me", false, std::nullopt, {"Boris"}, {"Boris"}, true, false},
        {"another account's list", "other", false, QStringList{"Anna"}, {"Boris"}, {"Anna"}, false, false},
        {"another account's, no row", "other", false, std::nullopt, {"Boris"}, {}, false, false},
    };
    for (const Case& c : cases) {
        store->signOutLocally();
        // The address is made from the row's name, so each row gets an account with no dictionary
        // left from the row before.
        const QString me = signedIn(QString::fromLatin1(c.name) + u"@example.org"_s);
        QList<Entry> localEntries;
        for (const QString& w : c.localWords) localEntries << entry(w, w + u"+"_s);
        const QString ownerID = QLatin1String(c.owner) == "me"_L1 ? me : QLatin1String(c.owner) == "other"_L1 ? u"someone-else"_s : QString();
        local(localEntries, ownerID, c.unsent);
        if (c.row) {
            QList<Entry> rowEntries;
            for (const QString& w : *c.row) rowEntries << entry(w, w + u"!"_s);
            service.setDictionaryRow(me, Pronunciation::toJson(rowEntries));
        }
        service.server().clearRequests();
        run(store->dictionary().sync());
        EXPECT_EQ(froms(pronunciation.entries()), c.after) << c.name;
        EXPECT_EQ(uploads(), c.uploaded ? 1 : 0) << c.name;
        if (c.uploaded) {
            EXPECT_EQ(froms(*service.dictionaryRow(me)), c.after) << c.name;
        }
        EXPECT_EQ(dirty(), c.unsentAfter) << c.name;
        // Whichever list won, it now belongs to the signed-in account, and the next sync will
        // treat it as such.
        EXPECT_EQ(owner(), me) << c.name;
    }
}

TEST_F(DictionarySyncTest, AMergeKeepsTheAccountsEntryForTheSameWordAndUploadsWhatWasAdded)
{
    const QString me = signedIn();
    const Entry anna = entry(u"Anna"_s, u"Анна"_s);
    service.setDictionaryRow(me, Pronunciation::toJson({anna}));
    // Differs from the account's entry in case and replacement. It still counts as the same word,
    // so the merge keeps "Anna" as the account has it and adds only Boris.
    const Entry localAnna = entry(u"anna"_s, u"а+нна"_s);
    const Entry boris = entry(u"Boris"_s, u"Бор+ис"_s);
    local({localAnna, boris}, {}, false);

    // The upload fails the first time: the merged list must survive until it is on the account.
    service.injectFault("POST", u"/rest/v1/user_dictionary"_s, FakeHttpAnswer::json(R"({"message":"down"})", 503));
    run(store->dictionary().sync());
    EXPECT_EQ(pronunciation.entries(), (QList<Entry>{anna, boris}));
    EXPECT_TRUE(dirty());
    // The merged list already belongs to this account and is marked unsent, so the second sync
    // uploads it as it stands and does not merge again.
    EXPECT_EQ(owner(), me);

    run(store->dictionary().sync());
    EXPECT_EQ(pronunciation.entries(), (QList<Entry>{anna, boris}));
    EXPECT_EQ(*Pronunciation::fromJson(*service.dictionaryRow(me)), (QList<Entry>{anna, boris}));
    EXPECT_FALSE(dirty());

    // Every local entry already on the account: nothing is sent and the list is marked sent.
    store->signOutLocally();
    signedIn(u"vera@example.org"_s);
    const QString vera = store->session()->userID;
    service.setDictionaryRow(vera, Pronunciation::toJson({anna}));
    // Flagged unsent, yet the merge adds nothing to the row, so the flag is cleared without an
    // upload.
    local({localAnna}, {}, true);
    service.server().clearRequests();
    run(store->dictionary().sync());
    EXPECT_EQ(pronunciation.entries(), QList<Entry>{anna});
    EXPECT_EQ(uploads(), 0);
    EXPECT_FALSE(dirty());
}

TEST_F(DictionarySyncTest, ABurstOfEditsIsUploadedOnceAfterTheLastOne)
{
    const QString me = signedIn();
    run(store->dictionary().sync());
    service.server().clearRequests();
    QSignalSpy uploaded(&store->dictionary(), &DictionarySync::uploaded);
    const char* words[] = {"Anna", "Boris", "Vera", "Gleb", "Dina"};
    for (int i = 0; i < 5; ++i) {
        if (i) sleeper.advance(0.25);  // five edits within one second
        pronunciation.add(QLatin1String(words[i]), u"x"_s);
    }
    EXPECT_TRUE(dirty());
    // Now 1.49 s after the last edit but 2.49 s after the first. Nothing has gone out, so each
    // edit starts the wait of 1.5 s again; the next step completes it.
    sleeper.advance(1.49);
    QCoreApplication::processEvents();
    EXPECT_EQ(uploads(), 0);
    sleeper.advance(0.01);
    ASSERT_TRUE(waitUntil([&] { return uploaded.count() == 1; }));
    sleeper.advance(10);
    QCoreApplication::processEvents();
    EXPECT_EQ(uploads(), 1);
    // New entries go to the front of the list, so the last word added comes first.
    EXPECT_EQ(froms(*service.dictionaryRow(me)), (QStringList{"Dina", "Gleb", "Vera", "Boris", "Anna"}));
    EXPECT_FALSE(dirty());
}

// With the service failing in each way, an edit stays unsent until a later upload takes it.
TEST_F(DictionarySyncTest, NoEditIsLostWhenTheServiceFails)
{
    FakeHttpAnswer slow = FakeHttpAnswer::json("", 201);
    // The status is 201 here and in the dropped answer, so lateness or the cut-off body alone has
    // to make the upload count as failed.
    slow.delay = std::chrono::milliseconds(4000);
    FakeHttpAnswer dropped = FakeHttpAnswer::json(R"({"message":"partial answer"})", 201);
    dropped.closeMidBody = true;
    const std::pair<const char*, FakeHttpAnswer> faults[] = {
        {"500", FakeHttpAnswer::json(R"({"message":"boom"})", 500)},
        {"time-out", slow},
        {"dropped connection", dropped},
    };
    for (const auto& [name, fault] : faults) {
        store->signOutLocally();
        const QString me = signedIn(QString::fromLatin1(name) + u"@example.org"_s);
        run(store->dictionary().sync());
        service.injectFault("POST", u"/rest/v1/user_dictionary"_s, fault);
        QSignalSpy uploaded(&store->dictionary(), &DictionarySync::uploaded);
        pronunciation.add(u"Anna"_s, u"Анна"_s);
        sleeper.advance(DictionarySync::kUploadDelaySeconds);
        ASSERT_TRUE(waitUntil([&] { return uploaded.count() == 1; }, 8000)) << name;
        // The signal comes after a failed upload too, and its argument tells whether the edit
        // arrived.
        EXPECT_EQ(uploaded.first().first().toBool(), false) << name;
        EXPECT_TRUE(dirty()) << name;
        // The next re-sync sends the local list instead of taking the account's.
        run(store->sync());
        EXPECT_EQ(froms(pronunciation.entries()), QStringList{u"Anna"_s}) << name;
        EXPECT_EQ(froms(*service.dictionaryRow(me)), QStringList{u"Anna"_s}) << name;
        EXPECT_FALSE(dirty()) << name;
    }
}

TEST_F(DictionarySyncTest, FailedOrUnreadableDownloadsChangeNothing)
{
    const QString me = signedIn();
    const QList<Entry> mine{entry(u"Boris"_s, u"Бор+ис"_s)};
    // None of these answers may be taken for an account without a row. The local list belongs to
    // someone else, so that reading would empty it, as in the table of owners above; instead the
    // list, its owner and its flag have to stay as they were.
    const std::pair<const char*, std::function<void()>> cases[] = {
        {"500", [&] { service.injectFault("GET", u"/rest/v1/user_dictionary"_s, FakeHttpAnswer::json("{}", 500)); }},
        {"entries not a list", [&] { service.setRawDictionaryRow(me, u"oops"_s); }},
        {"entry without its id", [&] { service.setRawDictionaryRow(me, QJsonArray{QJsonObject{{"from", "A"}, {"to", "B"}}}); }},
        {"not a list of rows", [&] { service.injectFault("GET", u"/rest/v1/user_dictionary"_s, FakeHttpAnswer::json(R"({"entries":[]})")); }},
    };
    for (const auto& [name, arrange] : cases) {
        local(mine, u"someone-else"_s, false);
        arrange();
        service.server().clearRequests();
        run(store->dictionary().sync());
        EXPECT_EQ(pronunciation.entries(), mine) << name;
        EXPECT_EQ(owner(), u"someone-else"_s) << name;
        EXPECT_FALSE(dirty()) << name;
        EXPECT_EQ(uploads(), 0) << name;
    }
}

TEST_F(DictionarySyncTest, UnsentEditsSurviveASignOut)
{
    // With a fresh token they go up before the service hears of the sign-out.
    QString me = signedIn();
    run(store->dictionary().sync());
    pronunciation.add(u"Anna"_s, u"Анна"_s);
    EXPECT_TRUE(store->unsentEdits());
    store->signOut();
    EXPECT_TRUE(pronunciation.entries().isEmpty());
    EXPECT_FALSE(dirty());
    // The logout request is waited for and the row is read right after it: the edit must be there
    // by then, because the upload goes first.
    ASSERT_TRUE(waitUntil([&] { return requestsTo(u"/auth/v1/logout"_s).size() == 1; }));
    EXPECT_EQ(froms(*service.dictionaryRow(me)), QStringList{u"Anna"_s});
    EXPECT_FALSE(defaults.contains(DictionarySync::kUnsentPrefix + me));

    // A refused refresh signs out with the edit unsent: it waits for the same user's next
    // sign-in, and another user never sees it.
    const QString boris = signedIn(u"boris@example.org"_s);
    run(store->dictionary().sync());
    store->save({{"access_token", store->session()->access}, {"refresh_token", store->session()->refresh},
                 {"user", QJsonObject{{"id", boris}}}, {"expires_at", wallSeconds() + 10}});
    // Two refusals, because both the delayed upload and the sync after it can ask for a refresh;
    // the token has 10 s left, which is too little to be used as it is.
    service.injectFault("POST", u"/auth/v1/token?grant_type=refresh_token"_s, FakeHttpAnswer::json("{}", 401), 2);
    pronunciation.add(u"Boris"_s, u"Бор+ис"_s);
    sleeper.advance(DictionarySync::kUploadDelaySeconds);
    run(store->sync());
    EXPECT_EQ(store->phase(), AccountStore::Phase::SignedOut);
    EXPECT_TRUE(pronunciation.entries().isEmpty());
    EXPECT_TRUE(service.dictionaryRow(boris).value_or(QJsonArray()).isEmpty());

    signedIn(u"vera@example.org"_s);
    run(store->dictionary().sync());
    EXPECT_TRUE(pronunciation.entries().isEmpty());
    store->signOutLocally();

    // Signs in the same user ID as before, since unsent edits are kept under the ID. Boris returns
    // from there and comes before Gleb.
    EXPECT_TRUE(store->save(service.issueSession(boris)));
    pronunciation.add(u"Gleb"_s, u"Глеб"_s);  // made while no list was owned: joins in
    run(store->dictionary().sync());
    EXPECT_EQ(froms(pronunciation.entries()), (QStringList{u"Boris"_s, u"Gleb"_s}));
    EXPECT_EQ(froms(*service.dictionaryRow(boris)), (QStringList{u"Boris"_s, u"Gleb"_s}));
    EXPECT_FALSE(dirty());
}

}  // namespace
}  // namespace tolveramin::testing
