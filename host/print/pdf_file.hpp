// A PDF file from its objects, for the PDFs the host makes itself (the demo page) and for the
// small ones tests and benchmarks print: the header, the objects numbered from 1, the
// cross-reference table and the trailer, whose root is object 1.
#pragma once

#include <string>
#include <vector>

namespace host {

// objects[i] is the body of object i + 1, without its "obj" and "endobj" lines.
std::string pdfFile(const std::vector<std::string>& objects);

}  // namespace host
