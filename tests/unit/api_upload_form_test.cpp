/*
 * Checks that a file upload is framed as a multipart form with one part and can be read at any
 * offset. Each test writes a real file, builds a FileForm on it and reads the body through the
 * BodySource it hands out.
 */
#include "api/upload_form.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "fake_transport.h"
#include "scratch_dir.h"

namespace vorl::api {
namespace {

// Reads the body front to back, moving on by what each read returned, which may be less than the
// piece asked for.
std::string whole(const BodySource& source, std::size_t piece) {
  std::string out(source.size, '\0');
  for (std::uint64_t at = 0; at < source.size;) {
    const std::size_t n = source.read(at, out.data() + at, std::min<std::uint64_t>(piece, source.size - at));
    EXPECT_GT(n, 0u);
    at += n;
  }
  return out;
}

TEST(FileForm, FramesTheFileAsOnePartReadByOffsetInAnyPieces) {
  testing::ScratchDir dir("vorl-form-");
  const std::string path = (dir.path() / "data.bin").string();
  std::string data(100006, 'z');
  // Puts a NUL and the look of a boundary line into the data. The explicit length is needed, as
  // the literal would otherwise end at its first byte.
  data.replace(0, 6, std::string_view("\0\r\n--x", 6));
  std::ofstream(path, std::ios::binary) << data;
  FileForm form(path, "attachment", "a \"b\"\r\n.bin");
  const std::string type = form.contentType();
  ASSERT_EQ(type.rfind("multipart/form-data; boundary=vorl-", 0), 0u) << type;
  const std::string boundary = type.substr(type.find('=') + 1);
  // Quotes and line breaks in the file name are percent-encoded, so they cannot end the quoted
  // value or the header line.
  const std::string expected = "--" + boundary +
                               "\r\nContent-Disposition: form-data; name=\"attachment\"; "
                               "filename=\"a %22b%22%0D%0A.bin\"\r\nContent-Type: application/octet-stream\r\n\r\n" +
                               data + "\r\n--" + boundary + "--\r\n";
  EXPECT_EQ(form.fileSize(), data.size());
  const BodySource source = form.source();
  ASSERT_EQ(source.size, expected.size());
  // Pieces of 1 and 7 bytes split the header and the boundary; the largest covers the whole body
  // at once.
  for (std::size_t piece : {1u, 7u, 4096u, 1u << 20}) EXPECT_EQ(whole(source, piece), expected) << piece;
  // read again from the middle, as after a rewind
  std::string tail(10, '\0');
  EXPECT_EQ(source.read(source.size - 10, tail.data(), 10), 10u);
  EXPECT_EQ(tail, expected.substr(expected.size() - 10));
}

TEST(FileForm, RefusesWhatItCannotSendAndAFileThatShrinks) {
  testing::ScratchDir dir("vorl-form-");
  const std::string missing = (dir.path() / "nope").string();
  EXPECT_EQ(testing::errorOf([&] { FileForm(missing, "attachment", "nope"); }),
            "open " + missing + ": No such file or directory");
  EXPECT_EQ(testing::errorOf([&] { FileForm(dir.path().string(), "attachment", "d"); }),
            dir.path().string() + ": is a directory");
  const std::string path = (dir.path() / "f").string();
  std::ofstream(path) << std::string(1000, 'a');
  FileForm form(path, "attachment", "f");
  // The file shrinks after the form was built, so the error has to come from a read.
  ASSERT_EQ(::truncate(path.c_str(), 10), 0);
  const BodySource source = form.source();
  EXPECT_EQ(testing::errorOf([&] { whole(source, 4096); }),
            "read " + path + ": the file got shorter while it was sent");
}

}  // namespace
}  // namespace vorl::api
