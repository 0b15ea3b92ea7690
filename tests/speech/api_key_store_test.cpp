/*
 * Runs the key store against a fake secret store and a temporary key file, checking what is
 * cached, what reaches the store and what is left on disk. A test usually prepares the fake store
 * and the file, builds the key store, then loads or saves through helpers that wait for the work
 * and deliver the queued callbacks. Holding the fake store keeps calls pending, which lets the
 * tests look at the order of writes and at shutdown with work still queued. The last group covers
 * moving keys out of the old JSON file, including failed moves, undecodable content and an
 * oversized file.
 */
#include "speech/api_key_store.h"

#include "core/atomic_file.h"

#include "core/file_notices.h"
#include "fakes/fake_secret_store.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace tolveramin {
namespace {

const QString kService = ApiKeyStore::kService;
const QStringList kAccounts = {QStringLiteral("elevenLabs"), QStringLiteral("openAI"),
                               QStringLiteral("azure"),      QStringLiteral("gemini"),
                               QStringLiteral("cartesia"),   QStringLiteral("miniMax")};

class ApiKeyStoreTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // The variable belongs to the whole process, so it is pointed at this test's own directory
        // before a key store is built.
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_dir.path() + QStringLiteral("/data")));
    }
    QString keyFile() const { return m_dir.path() + QStringLiteral("/keys.json"); }
    // Opening with WriteOnly truncates, so a second call replaces the content. The file is closed
    // when the function returns, so a store built afterwards sees all the bytes.
    void writeKeyFile(const QByteArray& content) const
    {
        QFile file(keyFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    ApiKeyStore& make()
    {
        // The new store is built before the assignment destroys the previous one, and a reference
        // from an earlier call is invalid from then on.
        m_keys = std::make_unique<ApiKeyStore>(m_secrets, keyFile());
        return *m_keys;
    }
    // Runs a load to its end, queued answers included.
    void load(ApiKeyStore& keys, const QStringList& accounts = kAccounts)
    {
        bool done = false;
        keys.load(accounts, [&] { done = true; });
        ASSERT_TRUE(keys.waitIdle(10000));
        // waitIdle covers the store's work, but the completion callback can still sit in the event
        // queue. Up to three rounds are delivered until it has run; the last call below delivers
        // what the callback itself posted.
        for (int i = 0; i < 3 && !done; ++i) QCoreApplication::sendPostedEvents();
        ASSERT_TRUE(done);
        QCoreApplication::sendPostedEvents();
    }
    Result<void> save(ApiKeyStore& keys, const QString& account, const std::optional<QString>& key)
    {
        std::optional<Result<void>> outcome;
        keys.save(account, key, [&](const Result<void>& r) { outcome = r; });
        // These are EXPECT checks because the function returns a value, and GoogleTest's fatal
        // assertions need a void function.
        EXPECT_TRUE(keys.waitIdle(10000));
        for (int i = 0; i < 3 && !outcome; ++i) QCoreApplication::sendPostedEvents();
        EXPECT_TRUE(outcome.has_value());
        QCoreApplication::sendPostedEvents();
        // If the callback never came, a Failure is returned, so a lost answer cannot pass for a
        // successful save.
        return outcome.value_or(Result<void>(Failure{}));
    }

    // Members are destroyed in reverse order: the key store goes first, then the fake store it was
    // built with, and the directory last.
    QTemporaryDir m_dir;
    FakeSecretStore m_secrets;
    std::unique_ptr<ApiKeyStore> m_keys;
};

TEST_F(ApiKeyStoreTest, AFirstRunWithoutKeysCreatesNothing)
{
    ApiKeyStore& keys = make();
    EXPECT_EQ(keys.storage(), ApiKeyStore::Storage::Checking);
    load(keys);
    for (const QString& account : kAccounts) EXPECT_EQ(keys.cachedKey(account), std::nullopt);
    EXPECT_EQ(m_secrets.itemCount(), 0);
    // One lookup for each of the six accounts, although none has an item. Finding no keys still
    // ends in Remembered, because that state tells whether keys can be kept, not whether there are
    // some.
    EXPECT_EQ(m_secrets.calls().filter(QStringLiteral("lookup")).size(), kAccounts.size());
    EXPECT_EQ(keys.storage(), ApiKeyStore::Storage::Remembered);
    EXPECT_TRUE(keys.statusText().isEmpty());
}

TEST_F(ApiKeyStoreTest, EachAccountIsReadAtMostOncePerRun)
{
    m_secrets.put(kService, QStringLiteral("openAI"), "sk-1");
    ApiKeyStore& keys = make();
    load(keys);
    // The second load must be answered from memory, so the lookup counts below stay at 1.
    load(keys);
    EXPECT_EQ(keys.cachedKey(QStringLiteral("openAI")), QStringLiteral("sk-1"));
    EXPECT_EQ(m_secrets.lookups(QStringLiteral("openAI")), 1);
    EXPECT_EQ(m_secrets.lookups(QStringLiteral("gemini")), 1);  // "no key" is remembered too

    EXPECT_TRUE(save(keys, QStringLiteral("azure"), QStringLiteral("az-1")).ok());
    load(keys, {QStringLiteral("azure")});
    EXPECT_EQ(keys.cachedKey(QStringLiteral("azure")), QStringLiteral("az-1"));
    // The single lookup is the one from the first load; the save updated the cached value, and the
    // load after it asked the store nothing.
    EXPECT_EQ(m_secrets.lookups(QStringLiteral("azure")), 1);
}

TEST_F(ApiKeyStoreTest, OnlyNonEmptyUtf8DataCountAsAKey)
{
    // The length 3 is given for the second row because the constructor would otherwise stop at the
    // zero byte. Its first byte, 0xff, can't occur in UTF-8, so the item counts as no key, just
    // like the empty one. The bytes c3 bc in the first row decode to "ü".
    struct Row { const char* account; QByteArray data; std::optional<QString> key; };
    const Row rows[] = {
        {"openAI", QByteArray("sk-\xc3\xbc"), QString::fromUtf8("sk-ü")},
        {"gemini", QByteArray("\xff\xfe\x00", 3), std::nullopt},
        {"azure", QByteArray(), std::nullopt},
    };
    for (const Row& row : rows) m_secrets.put(kService, QLatin1String(row.account), row.data);
    ApiKeyStore& keys = make();
    load(keys);
    for (const Row& row : rows) EXPECT_EQ(keys.cachedKey(QLatin1String(row.account)), row.key) << row.account;
}

TEST_F(ApiKeyStoreTest, SavingReplacesTheItemAndRemovingDeletesIt)
{
    m_secrets.put(kService, QStringLiteral("openAI"), "sk-old");
    ApiKeyStore& keys = make();
    load(keys);
    EXPECT_TRUE(save(keys, QStringLiteral("openAI"), QStringLiteral("sk-new")).ok());
    EXPECT_EQ(m_secrets.item(kService, QStringLiteral("openAI")), QByteArray("sk-new"));
    EXPECT_EQ(keys.cachedKey(QStringLiteral("openAI")), QStringLiteral("sk-new"));

    // This passes an optional that holds an empty string, not nullopt; both forms ask for removal.
    EXPECT_TRUE(save(keys, QStringLiteral("openAI"), QString()).ok());
    EXPECT_EQ(m_secrets.item(kService, QStringLiteral("openAI")), std::nullopt);
    EXPECT_EQ(keys.cachedKey(QStringLiteral("openAI")), std::nullopt);
    // Removing a key that has no item is no failure.
    EXPECT_TRUE(save(keys, QStringLiteral("gemini"), std::nullopt).ok());
    // Only "sk-new" was stored. The removals must not show up as stores of an empty value.
    EXPECT_EQ(m_secrets.calls().filter(QStringLiteral("store")).size(), 1);
}

TEST_F(ApiKeyStoreTest, AFailedReplaceKeepsTheOldKeyInTheStoreAndTellsTheCaller)
{
    m_secrets.put(kService, QStringLiteral("openAI"), "sk-old");
    ApiKeyStore& keys = make();
    load(keys);
    m_secrets.failWritesOf(QStringLiteral("openAI"));
    // The spy is attached after the load, so it counts only the change that the failed save
    // causes.
    QSignalSpy storage(&keys, &ApiKeyStore::storageChanged);
    const Result<void> outcome = save(keys, QStringLiteral("openAI"), QStringLiteral("sk-new"));
    ASSERT_FALSE(outcome.ok());
    EXPECT_FALSE(outcome.failure().userText.isEmpty());
    EXPECT_EQ(m_secrets.item(kService, QStringLiteral("openAI")), QByteArray("sk-old"));
    EXPECT_EQ(keys.cachedKey(QStringLiteral("openAI")), QStringLiteral("sk-new"));  // this session
    EXPECT_EQ(keys.storage(), ApiKeyStore::Storage::SessionOnly);
    EXPECT_EQ(storage.count(), 1);
}

TEST_F(ApiKeyStoreTest, WritesRunInTheOrderTheyWereAskedFor)
{
    ApiKeyStore& keys = make();
    // While the fake store is held, all four saves stay queued. Each account gets two whose order
    // matters: swapped, they would leave "sk-1" for openAI and "g-1" for gemini.
    m_secrets.hold();
    keys.save(QStringLiteral("openAI"), QStringLiteral("sk-1"));
    keys.save(QStringLiteral("openAI"), QStringLiteral("sk-2"));
    keys.save(QStringLiteral("gemini"), QStringLiteral("g-1"));
    keys.save(QStringLiteral("gemini"), std::nullopt);
    // Nothing has been written yet, and the caller already sees the newest keys.
    EXPECT_EQ(keys.cachedKey(QStringLiteral("openAI")), QStringLiteral("sk-2"));
    EXPECT_EQ(keys.cachedKey(QStringLiteral("gemini")), std::nullopt);
    m_secrets.release();
    ASSERT_TRUE(keys.waitIdle(10000));
    EXPECT_EQ(m_secrets.item(kService, QStringLiteral("openAI")), QByteArray("sk-2"));
    EXPECT_EQ(m_secrets.item(kService, QStringLiteral("gemini")), std::nullopt);
}

TEST_F(ApiKeyStoreTest, AKeySavedJustBeforeQuittingStillReachesTheStore)
{
    m_secrets.hold();
    make().save(QStringLiteral("openAI"), QStringLiteral("sk-last"));
    m_secrets.release();
    // Nothing waits for the save here, so the destructor itself has to see the queued write
    // through.
    m_keys.reset();
    EXPECT_EQ(m_secrets.item(kService, QStringLiteral("openAI")), QByteArray("sk-last"));
}

TEST_F(ApiKeyStoreTest, QuittingDoesNotWaitForAStoreThatNeverAnswers)
{
    // The store answers nothing: a load of every account and a save are queued behind it.
    m_secrets.hold();
    ApiKeyStore& keys = make();
    EXPECT_EQ(keys.statusText(), ApiKeyStore::keysLoadingText());
    keys.load(kAccounts);
    keys.save(QStringLiteral("openAI"), QStringLiteral("sk-late"));
    m_keys.reset();
    // The quit did not wait for the held calls to end by themselves: it told the store to
    // give up, and every queued step then ended at once.
    EXPECT_TRUE(m_secrets.stoppedWaiting());
    // Released only after the key store is gone, so this can't be what let the destructor finish.
    m_secrets.release();
}

TEST_F(ApiKeyStoreTest, WithoutASecretStoreKeysLiveForTheSessionAndNothingIsWritten)
{
    m_secrets.setUnavailable(true);
    ApiKeyStore& keys = make();
    load(keys);
    EXPECT_EQ(keys.storage(), ApiKeyStore::Storage::SessionOnly);
    // The save reports failure because nothing was kept, yet the key is cached and can be used
    // until the program ends.
    EXPECT_FALSE(save(keys, QStringLiteral("openAI"), QStringLiteral("sk-secret-123")).ok());
    EXPECT_EQ(keys.cachedKey(QStringLiteral("openAI")), QStringLiteral("sk-secret-123"));
    EXPECT_TRUE(keys.statusText().contains(QString::fromUtf8("не будут запомнены")));

    // The key is in no file: not in a key file, not in the log.
    QDirIterator it(m_dir.path(), QDir::Files, QDirIterator::Subdirectories);
    // The data directory set in SetUp lies inside m_dir, so the walk covers files written there
    // too.
    while (it.hasNext()) {
        QFile file(it.next());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_FALSE(file.readAll().contains("sk-secret-123")) << file.fileName().toStdString();
    }
    EXPECT_FALSE(QFile::exists(keyFile()));
}

// --- the old key file ------------------------------------------------------------------------

TEST_F(ApiKeyStoreTest, TheKeyFileIsMovedIntoTheStoreAndDeleted)
{
    m_secrets.put(kService, QStringLiteral("gemini"), "g-older");
    // Three kinds of entry: a key to move, a "_migrated." marker that must not become an item, and
    // an empty value, which means removal and wins over the older "g-older" in the store.
    writeKeyFile(R"({"openAI": "sk-file", "_migrated.openAI": "1", "gemini": ""})");
    ApiKeyStore& keys = make();
    load(keys);
    EXPECT_EQ(m_secrets.item(kService, QStringLiteral("openAI")), QByteArray("sk-file"));
    EXPECT_EQ(m_secrets.item(kService, QStringLiteral("gemini")), std::nullopt);  // the user removed it
    EXPECT_EQ(m_secrets.item(kService, QStringLiteral("_migrated.openAI")), std::nullopt);
    EXPECT_FALSE(QFile::exists(keyFile()));
    EXPECT_EQ(keys.cachedKey(QStringLiteral("openAI")), QStringLiteral("sk-file"));
    EXPECT_EQ(keys.cachedKey(QStringLiteral("gemini")), std::nullopt);
    // Filled from the file: not looked up again.
    EXPECT_EQ(m_secrets.lookups(QStringLiteral("openAI")), 0);
    EXPECT_EQ(keys.storage(), ApiKeyStore::Storage::Remembered);
}

TEST_F(ApiKeyStoreTest, AKeyFileThatCouldNotBeMovedWhollyStaysAndItsKeysAreStillUsed)
{
    writeKeyFile(R"({"openAI": "sk-file", "gemini": "g-file"})");
    // One of the two writes fails. The openAI key still moves, but the file stays because it holds
    // the only stored copy of the gemini key, hence the PlainFile state.
    m_secrets.failWritesOf(QStringLiteral("gemini"));
    ApiKeyStore& keys = make();
    load(keys);
    EXPECT_TRUE(QFile::exists(keyFile()));  // the next run tries again
    EXPECT_EQ(m_secrets.item(kService, QStringLiteral("openAI")), QByteArray("sk-file"));
    EXPECT_EQ(keys.cachedKey(QStringLiteral("openAI")), QStringLiteral("sk-file"));
    EXPECT_EQ(keys.cachedKey(QStringLiteral("gemini")), QStringLiteral("g-file"));
    EXPECT_EQ(keys.storage(), ApiKeyStore::Storage::PlainFile);
    EXPECT_TRUE(keys.statusText().contains(QStringLiteral("keys.json")));
}

TEST_F(ApiKeyStoreTest, AKeyFileThatCannotBeDecodedIsLeftUntouchedAndIgnored)
{
    // Broken JSON, a value that is not a string, and an array at the top level. Each makes the
    // whole file undecodable, so the key comes from the secret store instead.
    const QByteArray unreadable[] = {"{ not json", R"({"openAI": 5})", R"(["openAI"])"};
    for (const QByteArray& content : unreadable) {
        SCOPED_TRACE(content.constData());
        m_secrets.put(kService, QStringLiteral("openAI"), "sk-store");
        writeKeyFile(content);
        // A fresh store for each round, so a key cached in the round before can't satisfy the
        // checks.
        ApiKeyStore& keys = make();
        load(keys);
        QFile file(keyFile());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), content);
        EXPECT_EQ(keys.cachedKey(QStringLiteral("openAI")), QStringLiteral("sk-store"));
        EXPECT_EQ(keys.storage(), ApiKeyStore::Storage::PlainFile);
    }
    // The user hears of it once, not only the log.
    EXPECT_EQ(FileNotices::shared().pending().filter(QStringLiteral("keys.json")).size(), 1);
}

// A key file far past any the program wrote would be read whole: like a damaged settings file
// it is moved aside whole, its keys are not used, and the user is told where it went.
TEST_F(ApiKeyStoreTest, AKeyFileOverTheCapIsMovedAsideWholeAndItsKeysAreNotUsed)
{
    const QByteArray head = R"({"openAI": "sk-big", "pad": ")";
    const QByteArray tail = R"("})";
    // The padding makes the file exactly one byte over the cap: head is 29 bytes and tail 2, so
    // kReadCapBytes - 30 letters go between them. The result is valid JSON, so size alone decides
    // the outcome.
    const QByteArray big = head + QByteArray(AtomicFile::kReadCapBytes + 1 - head.size() - tail.size(), 'a') + tail;
    writeKeyFile(big);
    ApiKeyStore& keys = make();
    load(keys);
    EXPECT_FALSE(QFile::exists(keyFile()));
    const QStringList aside = QDir(m_dir.path()).entryList({QStringLiteral("keys.json.corrupt-*")});
    ASSERT_EQ(aside.size(), 1) << "the large key file was not moved aside";
    // Equal size shows that the file was moved whole, not cut at the cap.
    EXPECT_EQ(QFileInfo(QDir(m_dir.path()).filePath(aside.first())).size(), big.size());
    EXPECT_EQ(m_secrets.item(kService, QStringLiteral("openAI")), std::nullopt);
    EXPECT_NE(keys.cachedKey(QStringLiteral("openAI")), QStringLiteral("sk-big"));
    EXPECT_EQ(FileNotices::shared().pending().filter(QStringLiteral("keys.json слишком велик: он отложен как «")
                                                     + aside.first() + QStringLiteral("»")).size(), 1);
}

TEST_F(ApiKeyStoreTest, AKeySavedBeforeTheFileWasMovedIsNotOverwrittenByTheFile)
{
    writeKeyFile(R"({"openAI": "sk-file"})");
    ApiKeyStore& keys = make();
    m_secrets.hold();
    // The save is requested before the load that brings in the file. For the same account the
    // typed key must win both in memory and in the store, and the file is still deleted
    // afterwards.
    keys.save(QStringLiteral("openAI"), QStringLiteral("sk-typed"));
    m_secrets.release();
    load(keys);
    EXPECT_EQ(keys.cachedKey(QStringLiteral("openAI")), QStringLiteral("sk-typed"));
    EXPECT_EQ(m_secrets.item(kService, QStringLiteral("openAI")), QByteArray("sk-typed"));
    EXPECT_FALSE(QFile::exists(keyFile()));
}

}  // namespace
}  // namespace tolveramin
