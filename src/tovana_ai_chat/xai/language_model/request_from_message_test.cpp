/*
 * Checks the window cut, the settings copy and the conversion of attachments. The window tests
 * feed a fixed twelve-message history to request_from_message and compare the texts that come out.
 * The attachment tests write real files to a temporary folder and pass them through
 * build_message_with_attachments, so the PDF case needs the reader library to be loadable.
 */
#include "tovana_ai_chat/xai/language_model/request_from_message.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "xfile/base64.h"
#include "xfile/test_fixtures.h"

namespace tovana_ai_chat {
namespace {

using xstd::SharedString;

SharedString S(std::string_view s) { return SharedString(s); }

// Passing nullopt as the content makes the still empty reply that ends a thread during a send.
Message msg(std::int64_t id, ai::MessageRole role, std::optional<ai::Content> content) {
  Message m;
  m.id = id;
  m.thread_id = 1;
  m.role = role;
  m.content = std::move(content);
  return m;
}
Message user(std::int64_t id, std::string_view text) { return msg(id, ai::MessageRole::User, ai::Content::text(S(text))); }
Message reply(std::int64_t id, std::string_view text) {
  return msg(id, ai::MessageRole::Assistant, ai::Content::text(S(text)));
}

// Both capabilities are off unless a test asks for them.
ai::LanguageModel model(bool reasoning = false, bool top_k = false) {
  ai::LanguageModel m;
  m.id = S("m-1");
  m.is_reasoning_supported = reasoning;
  m.is_top_k_supported = top_k;
  return m;
}

// Ten earlier messages, then the new user message and the still empty reply.
std::vector<Message> history() {
  std::vector<Message> out;
  // Odd ids are user messages and even ids are replies, so the texts run u1, a2, u3 up to a10, and
  // the number in a text is the message's id.
  for (int i = 1; i <= 10; ++i) out.push_back(i % 2 ? user(i, "u" + std::to_string(i)) : reply(i, "a" + std::to_string(i)));
  out.push_back(user(11, "new"));
  out.push_back(msg(12, ai::MessageRole::Assistant, std::nullopt));
  return out;
}

// Content made of parts shows up as a marker, so an unexpected kind fails the comparison instead
// of dereferencing a null pointer.
std::vector<std::string> texts(const ai::LanguageModelRequest& r) {
  std::vector<std::string> out;
  for (const auto& m : r.messages) out.push_back(m.content.as_text() ? m.content.as_text()->str() : "<parts>");
  return out;
}

// The name becomes the end of the test's name, so it must be unique and hold just letters, digits
// and underscores.
struct WindowCase {
  const char* name;
  std::optional<std::int64_t> limit;
  std::vector<std::string> sent;
};

class Window : public ::testing::TestWithParam<WindowCase> {};

TEST_P(Window, CutsThenSkipsEmpty) {
  ThreadSettings s;
  s.message_context_limit = GetParam().limit;
  EXPECT_EQ(texts(request_from_message(history(), model(), s)), GetParam().sent);
}

// For "negative_like_zero", -4 is raised to 1 and the window is 2: indices 10 and 11 are taken,
// the empty reply is skipped and "new" is left. For "larger_than_list" the window is 51 against 12
// messages, so nothing is cut.
INSTANTIATE_TEST_SUITE_P(
    Cases, Window,
    ::testing::Values(WindowCase{"limit_3", 3, {"u9", "a10", "new"}},
                      WindowCase{"unset_sends_all", std::nullopt,
                                 {"u1", "a2", "u3", "a4", "u5", "a6", "u7", "a8", "u9", "a10", "new"}},
                      WindowCase{"zero_sends_new_message_alone", 0, {"new"}},
                      WindowCase{"negative_like_zero", -4, {"new"}},
                      WindowCase{"one", 1, {"new"}},
                      WindowCase{"larger_than_list", 50,
                                 {"u1", "a2", "u3", "a4", "u5", "a6", "u7", "a8", "u9", "a10", "new"}}),
    [](const auto& info) { return std::string(info.param.name); });

// The window is still indices 8 to 11. The emptied a10 at index 9 is skipped after the cut, so a8
// does not move up to take its place.
TEST(Window, EmptyMessageUsesItsSlot) {
  auto h = history();
  h[9].content.reset();  // a10 without content
  ThreadSettings s;
  s.message_context_limit = 3;
  EXPECT_EQ(texts(request_from_message(h, model(), s)), (std::vector<std::string>{"u9", "new"}));
}

// Every setting has a value here, so an empty field in the request comes from the model's flags
// and not from a setting left out.
TEST(Settings, CapabilitiesGateReasoningAndTopK) {
  ThreadSettings s;
  s.reasoning_effort = ai::ReasoningEffort::TWO;
  s.top_k = 40;
  s.temperature = 0.5;
  s.system_prompt = S("be brief");
  s.top_p = 0.9;
  s.output_token_limit = 100;
  s.presence_penalty = -0.5;
  s.frequency_penalty = 0.25;
  auto without = request_from_message({user(1, "x")}, model(false, false), s);
  EXPECT_FALSE(without.reasoning_effort);
  EXPECT_FALSE(without.top_k);
  EXPECT_EQ(without.temperature, 0.5);
  EXPECT_EQ(without.system_prompt, S("be brief"));
  EXPECT_EQ(without.top_p, 0.9);
  EXPECT_EQ(without.output_token_limit, 100);
  EXPECT_EQ(without.presence_penalty, -0.5);
  EXPECT_EQ(without.frequency_penalty, 0.25);
  EXPECT_EQ(without.model_id, S("m-1"));
  auto with = request_from_message({user(1, "x")}, model(true, true), s);
  EXPECT_EQ(with.reasoning_effort, ai::ReasoningEffort::TWO);
  EXPECT_EQ(with.top_k, 40);
}

TEST(RequestFromText, OneUserTextNoSettings) {
  auto r = request_from_text(S("title me"), S("m-2"));
  // Stops the test here if the count is wrong, since the next lines index into the list.
  ASSERT_EQ(r.messages.size(), 1u);
  EXPECT_EQ(r.messages[0].role, ai::MessageRole::User);
  EXPECT_EQ(r.messages[0].content, ai::Content::text(S("title me")));
  EXPECT_EQ(r.model_id, S("m-2"));
  EXPECT_FALSE(r.temperature || r.system_prompt || r.reasoning_effort || r.top_k);
}

// A one-page PDF whose page shows `text`, with a correct cross-reference table.
std::string pdf_with_text(const std::string& text) {
  // The object at index i is written as PDF object i + 1, and the references such as "4 0 R" rely
  // on that order. The fourth, the page's content stream, is filled in below once its length is
  // known.
  std::vector<std::string> objects = {
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 300 100] /Contents 4 0 R /Resources << /Font << /F1 5 0 R >> >> >>",
      "",
      "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"};
  // The text goes into a PDF literal string unescaped, so it must not contain backslashes or
  // unbalanced parentheses. "Hello PDF" makes a stream of 39 bytes, which is the /Length written
  // below; the line breaks around the stream are not counted.
  std::string stream = "BT /F1 12 Tf 10 50 Td (" + text + ") Tj ET";
  objects[3] = "<< /Length " + std::to_string(stream.size()) + " >>\nstream\n" + stream + "\nendstream";
  std::string out = "%PDF-1.4\n";
  std::vector<std::size_t> offsets;
  for (std::size_t i = 0; i < objects.size(); ++i) {
    // Taken before the object is appended, so it is the position of its first byte: 9 for the
    // first object, right after the header line.
    offsets.push_back(out.size());
    out += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  std::size_t xref = out.size();
  // The count is one higher than the number of objects because the table begins with the entry for
  // object 0, the head of the free list.
  out += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
  for (std::size_t o : offsets) {
    char line[32];
    // A cross-reference entry must be exactly 20 bytes, so the space before the line break is
    // needed. The first one reads "0000000009 00000 n".
    std::snprintf(line, sizeof line, "%010zu 00000 n \n", o);
    out += line;
  }
  out += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
         std::to_string(xref) + "\n%%EOF\n";
  return out;
}

class Attachments : public ::testing::Test {
 protected:
  // The process id keeps test processes that run at the same time out of each other's folder.
  void SetUp() override {
    dir = std::filesystem::temp_directory_path() / ("h-engine-req-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  ai::Part write(const std::string& file, const std::string& bytes, const char* name) {
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the part is used. The part is marked Txt whatever the bytes are, which lets the tests
    // show that the stored type is not what decides.
    std::ofstream(dir / file, std::ios::binary) << bytes;
    return ai::Part::file(ai::File{S((dir / file).string()), S(name), ai::FileType::Txt});
  }
  // Uses EXPECT with a fallback value because gtest's ASSERT macros can't be used in a function
  // that returns a value.
  ai::Content sent(std::vector<ai::Part> parts) {
    auto m = build_message_with_attachments(msg(1, ai::MessageRole::User, ai::Content::parts(std::move(parts))));
    EXPECT_TRUE(m);
    return m ? m->content : ai::Content::text(S(""));
  }
  std::filesystem::path dir;
};

// Five parts go in and four come out: the PNG named a.txt is sent as an image, and the WAV file is
// dropped because it matches none of the accepted kinds. The order of the others is kept.
TEST_F(Attachments, BytesDecideTheKind) {
  std::string png = xfile::testing::png_bytes();
  ai::Content c = sent({ai::Part::text(S("look")), write("a.txt", png, "a.txt"), write("n.md", "# hi", "n.md"),
                        write("s.wav", xfile::testing::wav_bytes() + std::string("\x80\xff\x01", 3), "s.wav"),
                        write("d.pdf", pdf_with_text("Hello PDF"), "d.pdf")});
  const auto& parts = *c.as_parts();
  ASSERT_EQ(parts.size(), 4u);
  EXPECT_EQ(*parts[0].as_text(), S("look"));
  ASSERT_TRUE(parts[1].as_base64_file());
  EXPECT_EQ(parts[1].as_base64_file()->base64, S(xfile::base64_encode(png)));
  EXPECT_EQ(*parts[2].as_text(), S("File name: n.md:\n\nFile content: # hi"));
  ASSERT_TRUE(parts[3].as_text());
  // 34 characters reach exactly to the first letter of the extracted text. The search below leaves
  // room for whatever spacing the reader adds around it.
  EXPECT_EQ(parts[3].as_text()->view().substr(0, 34), "File name: d.pdf:\n\nFile content: H");
  EXPECT_NE(parts[3].as_text()->view().find("Hello PDF"), std::string_view::npos);
}

TEST_F(Attachments, MissingFileIsDroppedAndTheRestSent) {
  ai::Content c = sent({ai::Part::text(S("t")),
                        ai::Part::file(ai::File{S((dir / "gone.png").string()), S("gone.png"), ai::FileType::Png})});
  EXPECT_EQ(c, ai::Content::parts({ai::Part::text(S("t"))}));
}

// The message itself survives with no parts; sent would report a failure if it came back as
// nullopt.
TEST_F(Attachments, OnlyDroppedFileGivesEmptyParts) {
  ai::Content c = sent({write("w.wav", xfile::testing::wav_bytes() + std::string("\x80\xff\x01", 3), "w.wav")});
  EXPECT_EQ(c, ai::Content::parts({}));
}

TEST_F(Attachments, BrokenPdfDropped) {
  ai::Content c = sent({write("b.pdf", xfile::testing::pdf_bytes() + std::string("\xff\xfe", 2), "b.pdf")});
  EXPECT_EQ(c, ai::Content::parts({}));
}

// The page's title is not in the expected text, just the body's heading and paragraph.
TEST_F(Attachments, LinkBecomesAddressAndMarkdown) {
  ai::Content c = sent({ai::Part::link(ai::Link{S("https://p.example/"), S("<html><head><title>T</title></head>"
                                                                            "<body><h1>Head</h1><p>text</p></body>")})});
  EXPECT_EQ(c, ai::Content::parts({ai::Part::text(S("Link url: https://p.example/\n\nLink content: # Head\n\ntext"))}));
}

}  // namespace
}  // namespace tovana_ai_chat
