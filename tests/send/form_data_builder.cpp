/*
 * Builds a multipart/form-data body by appending each part (delimiter line, header lines, blank
 * line, content, CR LF) to one string, which Body then closes or leaves open.
 */
#include "tests/send/form_data_builder.h"

FormDataBuilder& FormDataBuilder::Field(const std::string& name, const std::string& value) {
  return Part("Content-Disposition: form-data; name=\"" + name + "\"\r\n", value);
}

FormDataBuilder& FormDataBuilder::File(const std::string& fileName, const std::string& content) {
  return Part("Content-Disposition: form-data; name=\"flAttach\"; filename=\"" + fileName +
                  "\"\r\nContent-Type: application/octet-stream\r\n",
              content);
}

FormDataBuilder& FormDataBuilder::FileWithoutName(const std::string& content) {
  return Part("Content-Disposition: form-data; name=\"flAttach\"\r\n", content);
}

FormDataBuilder& FormDataBuilder::Part(const std::string& headerLines, const std::string& content) {
  m_parts += "--" + m_boundary + "\r\n" + headerLines + "\r\n" + content + "\r\n";
  return *this;
}

std::string FormDataBuilder::Body(bool closed) const {
  // Unclosed means the last part's trailing CR LF is dropped. On an empty builder, size() - 2
  // wraps to a huge count, which substr clamps, so the body is empty.
  if (!closed) return m_parts.substr(0, m_parts.size() - 2);
  return m_parts + "--" + m_boundary + "--\r\n";
}
