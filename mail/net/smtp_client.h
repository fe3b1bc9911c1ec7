// The SMTP client: one session per message, carrying it to every To, Cc and
// Bcc recipient of one outgoing mail server.
#pragma once
#include "platform/cstring.h"

struct SmtpRequest {
  CString server;       // host name or dotted address
  int port = 0;         // 0: the "smtp" service entry, else 25
  CString localHost;    // for HELO, and to complete an account name without '@'
  CString accountName;  // the sender when mailAddress is empty
  CString fullName;     // display name of the sender; may be empty
  CString mailAddress;  // the sender address
  CString to, cc, bcc;  // comma-separated entries ("Name <addr>", "addr (Name)", "addr")
  CString replyTo;
  CString references;
  int priority = 0;
  CString files;            // "\n"-separated temporary files ...
  CString names;            // ... and their names or content types, paired by position
  bool deleteFiles = true;  // delete every file of files at the end, whatever happened
  int encodeType = 1;
  CString subject;
  CString body;
};

// Sends the message: 0 sent; 16 a recipient address that cannot go into a
// command (refused before connecting); 17 an attachment that cannot be opened;
// 6 no socket; 7 no connection; 28 the dialogue failed or timed out.
int SmtpSendMail(const SmtpRequest& request);
