// CQnPostExtension: the send extension.
#pragma once
#include "web/qn_extension.h"

class CQnPostExtension : public CQnExtension {
 public:
  explicit CQnPostExtension(char delimiter = '&');
  ~CQnPostExtension() override;

  const char* GetTitle() const override;
  DWORD HttpExtensionProc(QN_EXTENSION_CONTROL_BLOCK* ecb) override;
  const CommandTable& GetCommandTable() const override;
  const char* GetDescription() const override;
  const char* GetExtensionClassName() const override;

  // The send command of a form posted as multipart/form-data, in its own
  // file of this folder, like the others.
  void SendMailWithAttach(CHttpServerContext* ctxt, LPVOID data, DWORD length);
  // The send command of a form without uploads.
  void SendMailNoAttach(CHttpServerContext* ctxt, LPTSTR next, LPTSTR error, LPTSTR digest,
                        LPTSTR userName, LPTSTR forwardMessage, LPTSTR references, LPTSTR priority,
                        short signature, LPTSTR to, LPTSTR cc, LPTSTR bcc, LPTSTR subject,
                        LPTSTR body);

  // The commands that prepare the compose page and the mail templates, in
  // files of this folder named after them.
  void OpenSend(CHttpServerContext* ctxt, LPTSTR next, LPTSTR error, LPTSTR digest, LPTSTR userName,
                LPTSTR toAddress);
  void OpenReply(CHttpServerContext* ctxt, LPTSTR mailbox, LPTSTR next, LPTSTR error, LPTSTR digest,
                 LPTSTR userName, LPTSTR seqNo, LPTSTR uid);
  void OpenForward(CHttpServerContext* ctxt, LPTSTR mailbox, LPTSTR next, LPTSTR error,
                   LPTSTR digest, LPTSTR userName, LPTSTR seqNo, LPTSTR uid);
  void ListTemplate(CHttpServerContext* ctxt, LPTSTR next, LPTSTR error, LPTSTR digest,
                    LPTSTR userName);
  void GetTemplate(CHttpServerContext* ctxt, LPTSTR next, LPTSTR error, LPTSTR digest,
                   LPTSTR userName, short templateType, LPTSTR fileName);

  // A diagnostic page echoing a posted form to its logged-in user.
  void TestFormBasedFileUpload(CHttpServerContext* ctxt, LPVOID data, DWORD length);
};
