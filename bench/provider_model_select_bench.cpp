// The model picker's refilter per keystroke: 1,000 provider-model rows of three providers, the
// query typed one character at a time ("gpt-4o-mini" and back to empty), each keystroke one run
// of the select's filter (search texts, scores, the stable sort and the current pair's place).
// Prints the median and minimum time per keystroke over the rounds.
//   bench_provider_model_select [--rounds N]
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "ai/provider/catalogue.h"
#include "ai_ui/provider_model_select.h"
#include "bench_support.h"
#include "http_client/noop_http_client.h"

int main(int argc, char** argv) {
  const auto args = parse_chromium_bench_args(argc, argv, {21, 1});
  const ai::HttpClientHandle client = std::make_shared<http_client::NoopHttpClient>();
  const ai::ProviderKind kinds[] = {ai::ProviderKind::OpenAI, ai::ProviderKind::Anthropic, ai::ProviderKind::OpenRouter};
  const char* stems[] = {"gpt-4o-mini", "claude-sonnet", "llama-3.1-instruct", "mistral-large", "gemini-flash"};
  std::vector<ai::ProviderModelItem> items;
  for (int i = 0; i < 1000; ++i) {
    ai::LanguageModel m;
    m.id = m.name = xstd::SharedString(std::string(stems[i % 5]) + "-" + std::to_string(i));
    m.is_enabled = i % 7 != 0;
    items.emplace_back(ai::ProviderModel(std::move(m)), ai::catalogue_provider(kinds[i % 3], client));
  }
  const std::optional<xstd::SharedString> provider = ai::provider_id(items[10].provider());
  const std::optional<xstd::SharedString> model = ai::model_id(items[10].model());
  std::vector<std::string> queries;
  const std::string typed = "gpt-4o-mini";
  for (std::size_t n = 1; n <= typed.size(); ++n) queries.push_back(typed.substr(0, n));
  for (std::size_t n = typed.size(); n-- > 0;) queries.push_back(typed.substr(0, n));
  Stats per_key;
  std::size_t kept = 0;
  for (int round = 0; round < args.rounds; ++round) {
    for (const std::string& q : queries) {
      const auto start = std::chrono::steady_clock::now();
      const ai_ui::FilteredProviderModels f = ai_ui::filter_provider_models(items, q, provider, model);
      per_key.add(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
      kept += f.items.size();
    }
  }
  std::printf("1000 rows, %zu keystrokes a round, %d rounds (%zu rows kept in all)\n", queries.size(), args.rounds, kept);
  std::printf("  filter per keystroke: min %.3f ms, median %.3f ms (target: median <= 1 ms)\n", per_key.min(),
              per_key.median());
  return 0;
}
