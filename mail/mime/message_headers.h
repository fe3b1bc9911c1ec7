// The header block of an outgoing message and the one writer of every header
// field the system sends.
#pragma once
#include <ctime>

#include "mail/mime/message_composer.h"
#include "mail/mime/output_filter.h"
#include "platform/collections.h"
#include "platform/cstring.h"

// Formats the value printf-style, turns its control bytes into blanks,
// encodes Japanese text (half-width katakana widened) and writes the folded
// field. The format is always a literal: text from a user, a setting or a
// file is an argument of "%s".
void WriteHeaderField(COutputFilter* out, const char* name, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

// The entries, each rebuilt as a mailbox text, joined with ", ".
void JoinAddressList(const CStringList& list, CString& result);

// The header block: From, Date (the instant now, in Japan Standard Time),
// Message-ID, Reply-To, To, Cc, Subject, Mime-Version, X-Mailer, the priority
// fields, In-Reply-To and References, the extra lines ("Name: value"; a line without ':' is
// skipped) and X-Attachments with the file-name part of each name. Bcc never
// appears. The caller writes the Content-Type that ends the block.
void WriteMessageHeaders(const OutgoingMessage& message, const CStringList& extraLines, time_t now,
                         COutputFilter* out);
