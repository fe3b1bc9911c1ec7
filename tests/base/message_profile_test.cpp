/*
 * Checks that CMessageProfile gives each message code its built-in Shift_JIS text and key name,
 * and that codes without text give empty text. It also checks that the [messages] section of a
 * message file overrides the built-in texts. The expected texts are kept as readable UTF-8 in
 * kTable and converted with cp932::FromUtf8 before each byte-for-byte comparison. Each profile is
 * built on a path inside a TempFolder, on a file that does not exist wherever only the built-ins
 * are wanted.
 */
#include "base/message_profile.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/cp932.h"
#include "tests/support/temp_folder.h"

namespace {

// One message: its numeric code, the key name used in a message file, and the expected text in
// UTF-8.
struct Message {
  int code;
  const char* key;
  const char* utf8;
};

// The message table as UTF-8, to check the built-in Shift_JIS bytes against.
const Message kTable[] = {
    {2, "E_UNKNOWN", "不明なエラーが発生しました。"},
    {3, "E_NOMEMORY", "メモリの取得に失敗しました。"},
    {4, "E_WSASTARTUP", "WSAStartup の実行に失敗しました。"},
    {5, "E_WINSOCKVERSION", "WinSock のバージョンが違います。"},
    {6, "E_SOCKETOPEN", "ソケットのオープンに失敗しました。"},
    {7, "E_SOCKETCONNECT", "ソケットの接続に失敗しました。"},
    {8, "E_LOGIN", "ログイン処理中にエラーが発生しました。"},
    {9, "E_SERVERTYPE", "指定されたサーバは動作していません。サーバ種別を確認してください。"},
    {10, "E_SERVERAUTH", "指定された認証方法が使用できません。認証方法を確認してください。"},
    {11, "E_SERVERVERSION", "指定されたサーバのバージョンは未サポートです。"},
    {12, "E_AUTHENTICATION", "認証に失敗しました。"},
    {13, "E_NOMAILBOX", "メールボックスのオープンに失敗しました。"},
    {14, "E_NOTIMPLEMENT", "実装されていない機能を使用しました。"},
    {15, "E_INVALIDENV",
     "実行環境の設定を確認してください。正常にインストールされていない可能性があります。"},
    {16, "E_INVALIDPARAMETER", "起動されたパラメータが違います。内部エラーが発生しました。"},
    {17, "E_NOFILE",
     "指定されたファイルにアクセスできません。ファイルが存在しない可能性があります。"},
    {18, "E_NOUSER",
     "指定されたユーザは存在しません。正常にインストールされていない可能性があります。"},
    {19, "E_TARGETFOLDER",
     "インストールディレクトリが確認できません。正常にインストールされていない可能性があります。"},
    {20, "E_WORKFOLDER",
     "ワークディレクトリが存在しません。正常にインストールされていない可能性があります。"},
    {21, "E_TEMPFILE",
     "テンポラリファイルの作成に失敗しました。正常にインストールされていない可能性があります。"},
    {22, "E_CREATEFOLDER",
     "ディレクトリの作成に失敗しました。正常にインストールされていない可能性があります。"},
    {23, "E_COPYFILE",
     "ファイルのコピーに失敗しました。正常にインストールされていない可能性があります。"},
    {24, "E_ALREADYLOGIN", "既にログインされています。"},
    {25, "E_NOLOGIN", "ログインされていません。"},
    {26, "E_SESSIONTIMEOUT", "セッションタイムアウトが発生しました。ログインし直してください。"},
    {27, "E_INVALIDPASSWORD", "パスワードが違います。"},
    {28, "E_MAILSEND", "メールの送信中にエラーが発生しました。"},
    {29, "E_NOMAILADDRESS", "メールアドレスの取得に失敗しました。 [%1]"},
    {30, "E_OPENMAILFILE", "メールファイルのオープンに失敗しました。"},
    {31, "E_NOMAIL", "メールが確認できません。受信ウィンドウをもう一度開き直してください。"},
    {32, "E_NOTACCESS", "ファイルのオープンに失敗しました。アクセス権がありません。"},
    {33, "I_CREATEMAILBOX", "メールボックス「%1」を作成しました。"},
    {34, "E_CREATEMAILBOX", "メールボックス「%1」の作成に失敗しました。"},
    {35, "I_REMOVEMAILBOX", "メールボックス「%1」を削除しました。"},
    {36, "E_REMOVEMAILBOX", "メールボックス「%1」の削除に失敗しました。"},
    {37, "I_RENAMEMAILBOX", "メールボックス「%1」を「%2」に変更しました。"},
    {38, "E_RENAMEMAILBOX", "メールボックス「%1」を「%2」に変更できませんでした。"},
    {39, "I_CHANGEMAILBOXTITLE", "メールボックス「%1」の表示名を「%2」に変更しました。"},
    {40, "E_CHANGEMAILBOXTITLE", "メールボックス「%1」の表示名を「%2」に変更できませんでした。"},
    {41, "E_SAMEMAILBOX", "同一メールボックスへのコピー・移動はできません。"},
    {42, "I_REMOVEMAIL", "メールを削除しました。"},
    {43, "E_REMOVEMAIL", "メールの削除に失敗しました。"},
    {44, "I_COPYMAIL", "メールをコピーしました。"},
    {45, "E_COPYMAIL", "メールのコピーに失敗しました。"},
    {46, "I_MOVEMAIL", "メールを移動しました。"},
    {47, "E_MOVEMAIL", "メールの移動に失敗しました。"},
    {48, "E_OPTIONUNKNOWN", "不明なオプションです。"},
    {49, "E_OPTIONFORMAT", "オプションの指定形式が違います。"},
    {50, "E_OPTIONPARAMETER", "オプションのパラメータが違います。"},
    {51, "E_OPTIONEXIST", "オプションは既に指定されています。"},
    {52, "E_OPTIONNEED", "必要なオプションが指定されていません。"},
    {53, "E_OPTIONSUPPORT", "指定されたオプションは未サポートです。"},
    {54, "E_DISABLE_ENV", "環境が整っていません。"},
    {55, "E_HTML_NOTEXIST", "必要な HTML ファイルが用意されていません。"},
    {56, "E_CHGPSW_NG", "パスワードの変更に失敗しました。"},
    {57, "E_PERMISSIONDENIED", "権限がありません。"},
    {58, "E_BADADDRBOOK", "アドレス帳が開けません。アドレス帳のフォーマットが不正です。"},
    {59, "E_CREATENEWUSERFALT", "未登録のユーザの環境の作成に失敗しました。"},
    {60, "E_CNATCREATENEWUSER", "未登録のユーザの環境の作成はできません。"},
    {61, "E_EXISTUSER", "ユーザはすでに存在します。"},
    {62, "I_CHGPSW_OK", "パスワードを変更しました。"},
    {65, "E_DISKFULL", "ディスクの空き容量が足りないため、書き込めませんでした。"},
    {66, "E_NORECIPIENT",
     "宛先が入力されていません。To、Cc、Bcc のいずれかに宛先を入力してください。"},
};

TEST(MessageProfileTest, BuiltInTextsMatchTheTableByteForByte) {
  // Guards the row count: codes 2 to 62 give 61 rows, and 65 and 66 add two more, making 63.
  ASSERT_EQ(sizeof kTable / sizeof kTable[0], 63u);
  TempFolder dir;
  // The file does not exist, so every text below comes from the built-ins.
  CMessageProfile messages(dir.Join("none.ini").c_str());
  for (const Message& m : kTable) {
    std::string sjis = cp932::FromUtf8(m.utf8);
    // A '?' after conversion marks a character with no code page 932 form; none of the table's
    // texts contains a real '?'.
    ASSERT_EQ(sjis.find('?'), std::string::npos) << m.key;  // every character mapped
    // The static default text, the key name and the text looked up through the instance must all
    // agree with the table.
    EXPECT_EQ(std::string(CMessageProfile::GetDefaultText(m.code)), sjis) << m.key;
    EXPECT_STREQ(CMessageProfile::GetMessageKey(m.code), m.key);
    CString text;
    messages.GetMessageText(m.code, text);
    EXPECT_EQ(text.str(), sjis) << m.key;
  }
  // Spot checks that the named constants agree with the codes in the table.
  EXPECT_EQ(E_INVALIDPARAMETER, 16);
  EXPECT_EQ(E_NOLOGIN, 25);
  EXPECT_EQ(I_CREATEMAILBOX, 33);
  // The key name comes back spelled exactly as in the table.
  EXPECT_STREQ(CMessageProfile::GetMessageKey(E_CREATENEWUSERFALT), "E_CREATENEWUSERFALT");
}

// Codes below 2 and above 66 have no message.
TEST(MessageProfileTest, CodesWithoutTextGiveEmptyText) {
  TempFolder dir;
  CMessageProfile messages(dir.Join("none.ini").c_str());
  for (int code : {-1, 0, 1, 99, 1000}) {
    // Starting from "stale" shows that GetMessageText empties the output rather than leaving it as
    // it was.
    CString text("stale");
    messages.GetMessageText(code, text);
    EXPECT_EQ(text, "") << code;
    // For these codes GetDefaultText gives an empty string rather than null.
    ASSERT_NE(CMessageProfile::GetDefaultText(code), nullptr);
    EXPECT_STREQ(CMessageProfile::GetDefaultText(code), "") << code;
  }
}

// File texts win over built-ins only inside [messages]. Key names match in any letter case,
// surrounding quotes are stripped, and a key that is present with no value gives empty text.
TEST(MessageProfileTest, FileTextsOverrideBuiltInOnes) {
  TempFolder dir;
  std::string file = dir.Join("message.ini");
  // "表示" holds the trail byte 0x5C; it must come back untouched.
  WriteFileBytes(file,
                 "[Other]\r\nE_UNKNOWN=wrong section\r\n"
                 "[messages]\r\n"
                 "e_nologin=\r\n"
                 "E_NOMAILBOX = \"  no box  \"\r\n"
                 "I_CREATEMAILBOX=\x95\x5c\x8e\xa6 %1\r\n");
  CMessageProfile messages(file.c_str());
  CString text;
  // The file spells this key e_nologin, in lower case, and it still matches.
  messages.GetMessageText(E_NOLOGIN, text);
  EXPECT_EQ(text, "");  // present and empty: no fallback
  // Spaces around '=' are dropped and the quotes are removed, but the two spaces inside each end
  // of the quotes stay.
  messages.GetMessageText(E_NOMAILBOX, text);
  EXPECT_EQ(text, "  no box  ");
  messages.GetMessageText(I_CREATEMAILBOX, text);
  EXPECT_EQ(text, "\x95\x5c\x8e\xa6 %1");
  // E_UNKNOWN appears only under [Other], so the built-in text is used.
  messages.GetMessageText(E_UNKNOWN, text);
  EXPECT_EQ(text.str(), cp932::FromUtf8("不明なエラーが発生しました。"));
  EXPECT_EQ(ReadFileBytes(file).find("E_SESSIONTIMEOUT"), std::string::npos);  // never written
}

}  // namespace
