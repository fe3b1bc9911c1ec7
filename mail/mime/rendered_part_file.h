// CRenderedPartFile: the HTML a page showed for an inline text part, kept
// beside the part's decoded files. Rendering mail HTML (sanitising it above
// all) costs far more than the page around it, and a message shows the same
// each time it is opened with the same settings. The file holds the writes
// the renderer made on its sink, to be made again in order, after a stamp
// naming what they were made from: a part that changed, or other settings,
// render afresh and replace the file.
#pragma once
#include <memory>
#include <string>

#include "mail/mime/output_filter.h"
#include "platform/cstring.h"

class CRenderedPartFile {
 public:
  // folder: the part's folder of decoded files; stamp: all the rendered text
  // depends on besides the folder.
  CRenderedPartFile(const CString& folder, std::string stamp);

  // Makes the kept writes on sink; false, having written nothing, when there
  // is no whole file for this stamp.
  bool Replay(COutputFilter* sink) const;
  // The filter to render through instead of sink: it hands everything on to
  // sink and keeps it for Save.
  COutputFilter* Record(COutputFilter* sink);
  // Keeps what was recorded; a file that cannot be written is only missed.
  void Save();

 private:
  class CRecorder : public COutputFilter {
   public:
    CRecorder(COutputFilter* next, std::string& record) : COutputFilter(next), m_record(record) {}
    COutputFilter* WriteText(const char* text) override;
    COutputFilter* WriteChar(char c) override;
    COutputFilter* WriteBytes(const void* bytes, int count) override;

   private:
    std::string& m_record;
  };

  CString m_folder;
  std::string m_stamp;
  std::string m_record;
  std::unique_ptr<CRecorder> m_recorder;
};
