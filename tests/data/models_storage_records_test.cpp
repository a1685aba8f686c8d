#include "core/utils/storage_display_name_utils.h"
#include "data/models/file_favorite_browse_response.h"
#include "data/models/file_favorites_response.h"
#include "data/models/folder_list_response.h"
#include "data/models/server_list_response.h"
#include "data/models/json_value_readers.h"

#include "support/test_registry.h"

#include <nlohmann/json.hpp>

#include <QtTest/QtTest>

using Json = nlohmann::ordered_json;

namespace {
Json jq(const char *text)
{
    return Json::parse(QString::fromUtf8(text).replace(QLatin1Char('\''), QLatin1Char('"')).toStdString());
}
} // namespace

class ModelsStorageRecordsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void folderListings()
    {
        auto r = FolderListResponse::fromJson(jq("{}"));
        QVERIFY(r.isSuccess && !r.hasExplicitSuccess && r.isEmpty());
        QCOMPARE(r.message, QStringLiteral("获取成功"));
        r = FolderListResponse::fromJson(jq("{'isSuccess':null,'success':true}"));
        QVERIFY(r.isSuccess && !r.hasExplicitSuccess);
        r = FolderListResponse::fromJson(jq("{'success':' 0 '}"));
        QVERIFY(!r.isSuccess && r.hasExplicitSuccess);
        QVERIFY(FolderListResponse::fromJson(jq("{'errorCode':'webdav_not_configured'}")).isWebDavNotConfigured());
        r = FolderListResponse::fromJson(jq(
            "{'folders':[{'name':'N'},{},{'scanPath':null,'scan_path':null,'mountPath':null,'mountedPath':'/mnt/s'}],"
            "'files':[{'filesname':'f.flac','filesPath':'/f.flac'}]}"));
        QCOMPARE(r.folders.size(), 3);
        QCOMPARE(r.folders[0].name, QStringLiteral("N"));
        QCOMPARE(r.folders[1].name, QStringLiteral("未知文件夹"));
        QCOMPARE(r.folders[2].scanPath, QStringLiteral("/mnt/s"));
        QCOMPARE(r.files[0].name, QStringLiteral("f.flac"));
        const auto bad = FolderListResponse::fromJson(jq("{'folders':[{'isScan':1}]}"));
        QVERIFY(!bad.isSuccess);
        QCOMPARE(bad.message, QStringLiteral("获取文件夹列表失败"));
    }

    void servers()
    {
        const auto list = ServerListResponse::fromJson(jq("{'code':0,'isSuccess':true,'data':[{'servername':'nas'}]}"));
        QVERIFY(list.isSuccess);
        QCOMPARE(list.data[0].serverType, QStringLiteral("NFS"));
        QVERIFY(!ServerListResponse::fromJson(jq("{'code':'1'}")).isSuccess);
        QVERIFY(ServerListResponse::fromJson(jq("[]")).isSuccess);
        QVERIFY_THROWS_EXCEPTION(RecordReadError, ServerListResponse::fromJson(jq("{'data':[{'isLogin':'1'}]}")));
        const auto op = ServerOperationResponse::fromJson(jq("{'code':1,'data':{}}"));
        QVERIFY(!op.isSuccess);
        QCOMPARE(op.message, QStringLiteral("操作失败"));
        QVERIFY(ServerOperationResponse::fromJson(jq("{'code':1,'data':true,'message':'ok'}")).isSuccess);
    }

    void fileFavorites()
    {
        const auto r = FileFavoritesResponse::fromJson(jq("{'success':true,'items':['x',{'id':12.9,'sourceLabel':'  '},{'id':'12'},{'id':'x'}]}"));
        QVERIFY(r.isSuccess);
        QCOMPARE(r.items.size(), 3);
        QCOMPARE(r.items[0].id, qint64(12));
        QCOMPARE(r.items[0].sourceType, QStringLiteral("LOCAL"));
        QVERIFY(!r.items[0].sourceLabel);
        QCOMPARE(r.items[1].id, qint64(12));
        QCOMPARE(r.items[2].id, qint64(0));
        QVERIFY_THROWS_EXCEPTION(RecordReadError, FileFavoritesResponse::fromJson(jq("{'items':{}}")));
        const auto browse = FileFavoriteBrowseResponse::fromJson(jq("{'isSuccess':1,'hasMore':'true','nextCursor':' c ','files':[{'nodeRef':'n'}]}"));
        QVERIFY(browse.isSuccess && browse.hasMore);
        QCOMPARE(browse.nextCursor, std::optional<QString>(QStringLiteral("c")));
        QCOMPARE(browse.files[0].nodeRef, QStringLiteral("n"));
    }

    void internalStorage()
    {
        for (const char *p : {"\\storage\\emulated\\0\\", "/storage/emulated/0///", "/Storage/Emulated/0"})
            QVERIFY2(StorageDisplayNameUtils::isInternalSharedStorage(QString(), QString::fromLatin1(p)), p);
        QVERIFY(!StorageDisplayNameUtils::isInternalSharedStorage(QString(), QStringLiteral("/storage/emulated/0/Music")));
        QVERIFY(StorageDisplayNameUtils::isInternalSharedStorage(QStringLiteral(" Internal Shared Storage "), QStringLiteral("/x")));
    }
};

VH_TEST_CLASS(ModelsStorageRecordsTest)
#include "models_storage_records_test.moc"
