// Result codes: 0 is plain success; 2 to 66 each name one message key.
// Keys beginning E_ are failures, I_ notices about a successful operation.
#pragma once

constexpr int RESULT_SUCCESS = 0;
constexpr int E_UNKNOWN = 2;
constexpr int E_NOMEMORY = 3;
constexpr int E_WSASTARTUP = 4;
constexpr int E_WINSOCKVERSION = 5;
constexpr int E_SOCKETOPEN = 6;
constexpr int E_SOCKETCONNECT = 7;
constexpr int E_LOGIN = 8;
constexpr int E_SERVERTYPE = 9;
constexpr int E_SERVERAUTH = 10;
constexpr int E_SERVERVERSION = 11;
constexpr int E_AUTHENTICATION = 12;
constexpr int E_NOMAILBOX = 13;
constexpr int E_NOTIMPLEMENT = 14;
constexpr int E_INVALIDENV = 15;
constexpr int E_INVALIDPARAMETER = 16;
constexpr int E_NOFILE = 17;
constexpr int E_NOUSER = 18;
constexpr int E_TARGETFOLDER = 19;
constexpr int E_WORKFOLDER = 20;
constexpr int E_TEMPFILE = 21;
constexpr int E_CREATEFOLDER = 22;
constexpr int E_COPYFILE = 23;
constexpr int E_ALREADYLOGIN = 24;
constexpr int E_NOLOGIN = 25;
constexpr int E_SESSIONTIMEOUT = 26;
constexpr int E_INVALIDPASSWORD = 27;
constexpr int E_MAILSEND = 28;
constexpr int E_NOMAILADDRESS = 29;
constexpr int E_OPENMAILFILE = 30;
constexpr int E_NOMAIL = 31;
constexpr int E_NOTACCESS = 32;
constexpr int I_CREATEMAILBOX = 33;
constexpr int E_CREATEMAILBOX = 34;
constexpr int I_REMOVEMAILBOX = 35;
constexpr int E_REMOVEMAILBOX = 36;
constexpr int I_RENAMEMAILBOX = 37;
constexpr int E_RENAMEMAILBOX = 38;
constexpr int I_CHANGEMAILBOXTITLE = 39;
constexpr int E_CHANGEMAILBOXTITLE = 40;
constexpr int E_SAMEMAILBOX = 41;
constexpr int I_REMOVEMAIL = 42;
constexpr int E_REMOVEMAIL = 43;
constexpr int I_COPYMAIL = 44;
constexpr int E_COPYMAIL = 45;
constexpr int I_MOVEMAIL = 46;
constexpr int E_MOVEMAIL = 47;
constexpr int E_OPTIONUNKNOWN = 48;
constexpr int E_OPTIONFORMAT = 49;
constexpr int E_OPTIONPARAMETER = 50;
constexpr int E_OPTIONEXIST = 51;
constexpr int E_OPTIONNEED = 52;
constexpr int E_OPTIONSUPPORT = 53;
constexpr int E_DISABLE_ENV = 54;
constexpr int E_HTML_NOTEXIST = 55;
constexpr int E_CHGPSW_NG = 56;
constexpr int E_PERMISSIONDENIED = 57;
constexpr int E_BADADDRBOOK = 58;
constexpr int E_CREATENEWUSERFALT = 59;
constexpr int E_CNATCREATENEWUSER = 60;
constexpr int E_EXISTUSER = 61;
constexpr int I_CHGPSW_OK = 62;
// The exchange with the mail server passed its deadline or the server fell silent.
constexpr int E_SERVERTIMEOUT = 63;
// A message beyond the size cap was left on the server.
constexpr int E_MAILTOOLARGE = 64;
// A write failed for want of room (a full disk, a used-up quota): said as
// such, so that nobody goes looking for a broken installation.
constexpr int E_DISKFULL = 65;
// A letter with no recipient in To, Cc or Bcc.
constexpr int E_NORECIPIENT = 66;

// The codes that have a message key and text.
constexpr int kFirstResultCode = E_UNKNOWN;
constexpr int kLastResultCode = E_NORECIPIENT;
