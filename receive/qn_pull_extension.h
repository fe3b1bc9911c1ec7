// CQnPullExtension: the receive extension.
#pragma once
#include "web/qn_extension.h"

// The receive extension: CQnExtension calls the overrides below for its texts, its entry point and
// its command table. That table routes each command to the public member of the same name.
class CQnPullExtension : public CQnExtension {
 public:
  // Being explicit, a lone char never turns into an extension by itself; the delimiter goes on to
  // CQnExtension.
  explicit CQnPullExtension(char delimiter = '&');
  ~CQnPullExtension() override;

  const char* GetTitle() const override;
  DWORD HttpExtensionProc(QN_EXTENSION_CONTROL_BLOCK* ecb) override;
  const CommandTable& GetCommandTable() const override;
  const char* GetDescription() const override;
  const char* GetExtensionClassName() const override;

  // The reading commands, each in its own file of this folder.
  void MailList(CHttpServerContext* ctxt, LPTSTR mailbox, LPTSTR next, LPTSTR error, LPTSTR digest,
                LPTSTR userName, short refresh, short sortType, short sortReverse,
                short useMailbox);
  // Its parameters after ctxt follow the order of the OpenMail row's parameter text. DisplayMail
  // below takes neither UseMailbox nor the sort order, since its page has no neighbour links.
  void OpenMail(CHttpServerContext* ctxt, LPTSTR mailbox, LPTSTR next, LPTSTR error, LPTSTR digest,
                LPTSTR userName, LPTSTR seqNo, LPTSTR uid, short useMailbox, short sortType,
                short sortReverse);
  void DisplayMail(CHttpServerContext* ctxt, LPTSTR mailbox, LPTSTR next, LPTSTR error,
                   LPTSTR digest, LPTSTR userName, LPTSTR seqNo, LPTSTR uid);
  void CheckNewMail(CHttpServerContext* ctxt, LPTSTR mailbox, LPTSTR next, LPTSTR error,
                    LPTSTR digest, LPTSTR userName);
  void Download(CHttpServerContext* ctxt, LPTSTR mailbox, LPTSTR next, LPTSTR error, LPTSTR digest,
                LPTSTR userName, LPTSTR seqNo, LPTSTR uid, short convert);
  // FileName is the required parameter here: without it the command runs without a user and stops
  // with 16 and the Error page.
  void OpenFile(CHttpServerContext* ctxt, LPTSTR mailbox, LPTSTR next, LPTSTR error, LPTSTR digest,
                LPTSTR userName, LPTSTR fileName, short useMailbox);

  // The mailbox commands: list, create, remove, rename, retitle.
  void MailboxList(CHttpServerContext* ctxt, LPTSTR next, LPTSTR error, LPTSTR digest,
                   LPTSTR userName, LPTSTR mailbox);
  void CreateMailbox(CHttpServerContext* ctxt, LPTSTR mailbox, LPTSTR next, LPTSTR error,
                     LPTSTR digest, LPTSTR userName);
  void RemoveMailbox(CHttpServerContext* ctxt, LPTSTR mailbox, LPTSTR next, LPTSTR error,
                     LPTSTR digest, LPTSTR userName);
  void RenameMailbox(CHttpServerContext* ctxt, LPTSTR oldMailbox, LPTSTR newMailbox, LPTSTR next,
                     LPTSTR error, LPTSTR digest, LPTSTR userName);
  void ChangeMailboxTitle(CHttpServerContext* ctxt, LPTSTR mailboxName, LPTSTR mailboxTitle,
                          LPTSTR next, LPTSTR error, LPTSTR digest, LPTSTR userName);

  // Removing, copying and moving messages.
  void RemoveMail(CHttpServerContext* ctxt, LPTSTR mailbox, LPTSTR next, LPTSTR error,
                  LPTSTR digest, LPTSTR userName, LPTSTR seqNo, LPTSTR uid);
  // Unlike the others it takes the request body as raw bytes and their length, so its table row
  // names no parameters.
  void RemoveSelectMail(CHttpServerContext* ctxt, LPVOID data, DWORD length);
  void CopyMail(CHttpServerContext* ctxt, LPTSTR srcMailbox, LPTSTR dstMailbox, LPTSTR next,
                LPTSTR error, LPTSTR digest, LPTSTR userName, LPTSTR seqNo, LPTSTR uid);
  void MoveMail(CHttpServerContext* ctxt, LPTSTR srcMailbox, LPTSTR dstMailbox, LPTSTR next,
                LPTSTR error, LPTSTR digest, LPTSTR userName, LPTSTR seqNo, LPTSTR uid);

 private:
  // Not listed in the command table; its parameters are those of CopyMail and MoveMail plus the
  // move flag.
  void CopyOrMoveMail(CHttpServerContext* ctxt, LPTSTR srcMailbox, LPTSTR dstMailbox, LPTSTR next,
                      LPTSTR error, LPTSTR digest, LPTSTR userName, LPTSTR seqNo, LPTSTR uid,
                      bool move);
};
