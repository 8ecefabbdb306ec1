/*
 * Pins down the observable behaviour of the provider layer: the catalogue's texts and order, the
 * model list a provider offers in each state, what copies share, and which requests and failure
 * texts belong to each vendor. Most cases build a provider through the catalogue helper, change it
 * with the set_provider_* functions and read it back through the provider_* getters; those that
 * need a vendor's own fields reach them with get_if. No request is sent, since the client handles
 * are only compared or counted. The process environment is shared state, so cases that depend on
 * the PublicAI key variable set or clear it themselves.
 */
#include "ai/provider/provider.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "ai/provider/catalogue.h"
#include "ai/provider/provider_like.h"
#include "ai/provider/provider_model_item.h"

namespace ai {
namespace {

// The provider layer never looks into the client: any owner stands in for it, and identity and the
// owner's count are what sharing is about.
HttpClientHandle fake_client() {
  // The handle shares the int's reference count while pointing at its address as if it were a
  // client. Equality and use_count therefore work as usual, but the pointer must never be
  // dereferenced. Each call makes a new owner, so two fakes alive at the same time compare
  // unequal.
  auto owner = std::make_shared<int>(0);
  return HttpClientHandle(owner, reinterpret_cast<http_client::HttpClient*>(owner.get()));
}

// Gives each provider a fake client of its own; tests that compare clients pass in a handle they
// keep instead.
Provider catalogue(ProviderKind kind) { return catalogue_provider(kind, fake_client()); }

// The id doubles as the name, and the row starts enabled. A placeholder row is disabled, so the
// flag tells the two apart.
LanguageModel fetched_row(const char* id, std::vector<Modality> input = {Modality::Text},
                          std::vector<Modality> output = {Modality::Text}) {
  LanguageModel m;
  m.id = SharedString(std::string_view(id));
  m.name = SharedString(std::string_view(id));
  m.input_modalities = std::move(input);
  m.output_modalities = std::move(output);
  m.is_enabled = true;
  return m;
}

// The values expected from the getters for one vendor. The icon is listed apart from the id
// because the two can differ, for example "V0" for "vercel" and "publicai-co" for "public-ai-co".
struct CatalogueRow {
  ProviderKind kind;
  const char* id;
  const char* name;
  const char* description;
  const char* api_base;
  // In this table it is the opposite of `local`: the hosted vendors need a key, LM Studio and
  // Ollama do not.
  bool requires_key;
  bool local;
  // True for OpenRouter, PublicAI, LM Studio and Ollama, whose lists are fetched. For a vendor
  // with false here, request_models_task stops before making a request.
  bool remote_models;
  const char* icon;
};

// The provider is built from the row's kind, so the order of these rows has no meaning;
// ConstructionAndListOrder checks the display order. GitHubCopilot has no row and is covered by
// its own test.
const CatalogueRow kCatalogue[] = {
    {ProviderKind::OpenAI, "open-ai", "OpenAI",
     "Enter your OpenAI API key to use ChatGPT models.\n"
     "[How to get OpenAI API key](https://platform.openai.com/api-keys).",
     "https://api.openai.com", true, false, false, "open-ai"},
    {ProviderKind::HuggingFace, "hugging-face", "Hugging Face", "Enter your Hugging Face API key to use its models.",
     "https://router.huggingface.co", true, false, false, "HuggingFace"},
    {ProviderKind::Stability, "stability", "Stability", "Enter your Stability API key to use Stable Diffusion models.",
     "https://api.stability.ai/v2beta/stable-image", true, false, false, "Stability"},
    {ProviderKind::OpenRouter, "open-router", "OpenRouter", "Enter your OpenRouter API key to use its models.",
     "https://openrouter.ai", true, false, true, "OpenRouter"},
    {ProviderKind::Anthropic, "anthropic", "Anthropic",
     "Enter your Anthropic API key to use Claude models.\n"
     "[How to get Anthropic API key](https://console.anthropic.com/settings/keys).",
     "https://api.anthropic.com", true, false, false, "Anthropic"},
    {ProviderKind::GoogleAI, "google-ai", "GoogleAI", "Enter your GoogleAI API key to use Gemini models.",
     "https://generativelanguage.googleapis.com", true, false, false, "google-ai"},
    {ProviderKind::PublicAICo, "public-ai-co", "publicai.co/SwissAI",
     "Enter your publicai.co (SwissAI) API key to use its models.", "https://api.publicai.co", true, false, true,
     "publicai-co"},
    {ProviderKind::XAI, "x-ai", "xAI", "Enter your xAI API key to use its models", "https://api.x.ai", true, false,
     false, "x-ai"},
    {ProviderKind::Vercel, "vercel", "Vercel", "Enter your Vercel API key to use its models.", "https://api.v0.dev",
     true, false, false, "V0"},
    {ProviderKind::LMStudio, "lm-studio", "LM Studio", "Set the base URL for your custom LM Studio server.",
     "http://localhost:1234", false, true, true, "lm-studio"},
    {ProviderKind::Ollama, "ollama", "Ollama", "Set the base URL for your custom Ollama server.",
     "http://localhost:11434", false, true, true, "Ollama"},
};

// The variable is cleared first because a PublicAI key left in the shell that runs the tests would
// become that provider's default key and fail the check that no key is present.
TEST(Catalogue, EveryVendorRow) {
  ::unsetenv("TOVANA_PUBLICAI_API_KEY");
  for (const CatalogueRow& row : kCatalogue) {
    SCOPED_TRACE(row.id);
    Provider p = catalogue(row.kind);
    EXPECT_EQ(p.kind(), row.kind);
    EXPECT_EQ(provider_id(p), std::string_view(row.id));
    EXPECT_EQ(provider_name(p), std::string_view(row.name));
    EXPECT_EQ(provider_description(p), std::string_view(row.description));
    EXPECT_EQ(provider_api_base(p), std::string_view(row.api_base));
    EXPECT_EQ(provider_requires_api_key(p), row.requires_key);
    EXPECT_EQ(provider_is_local(p), row.local);
    EXPECT_EQ(provider_has_remote_models(p), row.remote_models);
    EXPECT_EQ(provider_icon(p), row.icon);
    // Needing a key and having one are separate answers: a new provider reports no key even where
    // requires_key is true.
    EXPECT_FALSE(provider_api_key(p).has_value());
    // Static texts: building a provider allocates only its model list.
    EXPECT_TRUE(provider_id(p).is_static());
    EXPECT_TRUE(provider_name(p).is_static());
    EXPECT_TRUE(provider_description(p).is_static());
    EXPECT_TRUE(provider_api_base(p).is_static());
  }
}

// The callback records the order in which providers are built, which kCatalogueConstructionOrder
// fixes; the returned list is checked against a literal order of its own. Positions 9 (Ollama) and
// 10 (LM Studio) matter beyond this test, because the next two tests index by them.
TEST(Catalogue, ConstructionAndListOrder) {
  std::vector<ProviderKind> built;
  LocalApiBases bases;
  bases.lm_studio = SharedString("http://127.0.0.1:9999");
  auto list = build_catalogue(fake_client(), bases, [&](Provider p) {
    built.push_back(p.kind());
    return p;
  });
  EXPECT_EQ(built, std::vector<ProviderKind>(kCatalogueConstructionOrder.begin(), kCatalogueConstructionOrder.end()));
  std::vector<std::string> ids;
  for (const Provider& p : list) ids.push_back(provider_id(p).str());
  EXPECT_EQ(ids, (std::vector<std::string>{"open-ai", "hugging-face", "stability", "anthropic", "google-ai",
                                           "public-ai-co", "x-ai", "vercel", "open-router", "ollama", "lm-studio"}));
  // A stored LM Studio base applies to LM Studio only.
  EXPECT_EQ(provider_api_base(list[10]), "http://127.0.0.1:9999");
  // No Ollama base was stored, so the default must appear both in the provider and in the client
  // it holds.
  EXPECT_EQ(provider_api_base(list[9]), "http://localhost:11434");
  EXPECT_EQ(list[9].get_if<OllamaProvider>()->client.base_url(), "http://localhost:11434");
}

// Ollama keeps its base twice, in api_base and inside its client. A stored base has to reach both,
// because ollama_models passes only the client on: with a stale client the settings would show one
// server while the list came from another.
TEST(Catalogue, StoredOllamaBaseRebuildsItsClient) {
  LocalApiBases bases;
  bases.ollama = SharedString("http://10.0.0.2:8080");
  auto list = build_catalogue(fake_client(), bases, [](Provider p) { return p; });
  const OllamaProvider* ollama = list[9].get_if<OllamaProvider>();
  ASSERT_NE(ollama, nullptr);
  EXPECT_EQ(ollama->api_base, "http://10.0.0.2:8080");
  EXPECT_EQ(ollama->client.base_url(), "http://10.0.0.2:8080");
  EXPECT_EQ(provider_api_base(list[10]), "http://localhost:1234");
}

// Ollama's client talks through the shared client unless the start-up gives it one of its own.
TEST(Catalogue, OllamaTransportIsTheSharedClientOrItsOwn) {
  // Both owners are alive together, so the handles differ and the comparisons below can tell which
  // one was used.
  HttpClientHandle shared = fake_client(), own = fake_client();
  auto plain = build_catalogue(shared, LocalApiBases{}, [](Provider p) { return p; });
  EXPECT_EQ(plain[9].get_if<OllamaProvider>()->client.transport(), shared);
  LocalApiBases bases;
  bases.ollama_transport = own;
  auto apart = build_catalogue(shared, bases, [](Provider p) { return p; });
  EXPECT_EQ(apart[9].get_if<OllamaProvider>()->client.transport(), own);
  // A transport meant for Ollama must not spread to LM Studio, which stays on the shared client.
  EXPECT_EQ(apart[10].get_if<LMStudioProvider>()->http_client, shared);
}

// The two counts split each fixed list into language rows followed by image rows. For OpenAI, 18
// rows with 15 language rows means that indexes 0 to 14 are language models and 15 to 17 are image
// models. After the loop come vendors with fetched lists, checked for the state they start in.
TEST(Catalogue, InitialModelLists) {
  struct Case {
    ProviderKind kind;
    std::size_t rows;
    std::size_t language_rows;
    const char* first;
    const char* last;
  };
  const Case fixed[] = {
      {ProviderKind::OpenAI, 18, 15, "gpt-5", "dall-e-2"},
      {ProviderKind::HuggingFace, 13, 11, "openai/gpt-oss-120b:fireworks-ai",
       "stabilityai/stable-diffusion-3-medium-diffusers"},
      {ProviderKind::Stability, 3, 0, "ultra", "sd3"},
      {ProviderKind::Anthropic, 8, 8, "claude-sonnet-4-5", "claude-3-haiku-20240307"},
      {ProviderKind::GoogleAI, 6, 4, "gemini-2.5-pro", "gemini-2.0-flash-preview-image-generation"},
      {ProviderKind::XAI, 8, 7, "GrokCodeFast1", "grok-2-image-1212"},
      {ProviderKind::Vercel, 2, 2, "VZeroOnePointFiveLarge", "VZeroOnePointFiveMedium"},
  };
  for (const Case& c : fixed) {
    SCOPED_TRACE(c.first);
    std::vector<ProviderModel> models = provider_models(catalogue(c.kind));
    // Stops this test on a wrong size, as front() and back() on an empty list would be undefined.
    ASSERT_EQ(models.size(), c.rows);
    EXPECT_EQ(model_id(models.front()), std::string_view(c.first));
    EXPECT_EQ(model_id(models.back()), std::string_view(c.last));
    // Language rows first, then image rows.
    for (std::size_t i = 0; i < models.size(); ++i) EXPECT_EQ(models[i].is_language(), i < c.language_rows) << i;
  }
  // Both sides of the OpenAI boundary: index 15 is the first image row and index 14 the last
  // language row.
  EXPECT_EQ(model_id(provider_models(catalogue(ProviderKind::OpenAI))[15]), "gpt-image-1");
  EXPECT_EQ(model_id(provider_models(catalogue(ProviderKind::OpenAI))[14]), "o1");

  Provider open_router = catalogue(ProviderKind::OpenRouter);
  ASSERT_NE(open_router.get_if<OpenRouterProvider>(), nullptr);
  EXPECT_TRUE(open_router.get_if<OpenRouterProvider>()->models.empty());
  // For the local servers an absent list means that nothing was fetched yet, while an empty one
  // means that a fetch found nothing. provider_models offers the placeholder only for the absent
  // one, so the difference must exist from the start.
  EXPECT_FALSE(catalogue(ProviderKind::LMStudio).get_if<LMStudioProvider>()->models.has_value());
  EXPECT_FALSE(catalogue(ProviderKind::Ollama).get_if<OllamaProvider>()->models.has_value());
}

// Each vendor with a fetched list is asked for its models before any key or fetch, and must answer
// with a single row. The description tells the user what to do next: enter a key for the hosted
// vendors, start the server for the local ones.
TEST(Catalogue, Placeholders) {
  struct Case {
    ProviderKind kind;
    const char* id;
    const char* name;
    const char* description;
  };
  const Case cases[] = {
      {ProviderKind::OpenRouter, "open-router", "Open Router Models",
       "Provide your OpenRouter API key in settings to retrieve models."},
      {ProviderKind::PublicAICo, "public-ai-co", "publicai.co Models",
       "Provide your publicai.co (SwissAI) API key in settings to retrieve its models."},
      {ProviderKind::LMStudio, "lm-studio", "LM Studio Models", "Run your local LM Studio to retrieve models."},
      {ProviderKind::Ollama, "ollama", "Ollama Models", "Run your local Ollama to retrieve models."},
  };
  ::unsetenv("TOVANA_PUBLICAI_API_KEY");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    Provider p = catalogue(c.kind);
    std::vector<ProviderModel> models = provider_models(p);
    ASSERT_EQ(models.size(), 1u);
    const LanguageModel* m = models[0].language();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->id, std::string_view(c.id));
    EXPECT_EQ(m->id, provider_id(p));
    EXPECT_EQ(m->name, std::string_view(c.name));
    EXPECT_EQ(m->description, std::optional<SharedString>(SharedString(std::string_view(c.description))));
    // remote_models_placeholder_row sets only id, name and description, so the zeros, empty lists
    // and false flags below are the defaults of LanguageModel. A change to those defaults would
    // show up here.
    EXPECT_EQ(m->max_token_count, 0u);
    EXPECT_EQ(m->max_output_token_count, 0u);
    EXPECT_TRUE(m->input_modalities.empty());
    EXPECT_TRUE(m->output_modalities.empty());
    EXPECT_FALSE(m->is_reasoning_supported);
    EXPECT_FALSE(m->is_top_k_supported);
    EXPECT_FALSE(m->is_enabled);
  }
}

// Takes the variable through three states: unset, set but empty, and filled. Only the last gives a
// key. The variable is read when a provider is built, so a new provider is needed after each
// change, and it is cleared at the end to keep it from reaching later tests.
TEST(PublicAICo, DefaultKeyComesFromTheEnvironmentOnly) {
  ::unsetenv("TOVANA_PUBLICAI_API_KEY");
  EXPECT_FALSE(provider_api_key(catalogue(ProviderKind::PublicAICo)).has_value());
  ::setenv("TOVANA_PUBLICAI_API_KEY", "", 1);
  // The variable exists now, so getenv returns a non-null pointer; it is the test of the first
  // character in publicai_co_provider that turns the empty value into no key.
  EXPECT_FALSE(provider_api_key(catalogue(ProviderKind::PublicAICo)).has_value());
  ::setenv("TOVANA_PUBLICAI_API_KEY", "abcd_0123456789abcdef0123456789abcdef_01234567", 1);
  Provider p = catalogue(ProviderKind::PublicAICo);
  EXPECT_EQ(provider_api_key(p), std::optional<SharedString>(SharedString("abcd_0123456789abcdef0123456789abcdef_01234567")));
  // With a key the fetched (still empty) list is offered instead of the placeholder.
  EXPECT_TRUE(provider_models(p).empty());
  // No other vendor takes it.
  EXPECT_FALSE(provider_api_key(catalogue(ProviderKind::OpenRouter)).has_value());
  // A stored key replaces it.
  set_provider_api_key(p, SharedString("user-key"));
  EXPECT_EQ(provider_api_key(p), std::optional<SharedString>(SharedString("user-key")));
  ::unsetenv("TOVANA_PUBLICAI_API_KEY");
}

// The fetched rows are stored first and stay in place while only the key changes, which shows that
// the key alone decides between placeholder and list.
TEST(ProviderModels, KeyedVendorsOfferThePlaceholderUntilAKeyIsSet) {
  for (ProviderKind kind : {ProviderKind::OpenRouter, ProviderKind::PublicAICo}) {
    SCOPED_TRACE(provider_kind_name(kind));
    ::unsetenv("TOVANA_PUBLICAI_API_KEY");
    Provider p = catalogue(kind);
    set_provider_fetched_models(p, {fetched_row("a"), fetched_row("b")});
    // A key counts as set only if something other than white space is in it: " \t\n " still gives
    // the placeholder, while " k " gives the two fetched rows.
    const struct {
      std::optional<const char*> key;
      bool placeholder;
    } keys[] = {{std::nullopt, true}, {"", true}, {" \t\n ", true}, {"k", false}, {" k ", false}};
    for (const auto& k : keys) {
      // An absent key is passed on as absent, so that removing a key is covered as well as storing
      // a blank one.
      set_provider_api_key(p, k.key ? std::optional<SharedString>(SharedString(std::string_view(*k.key))) : std::nullopt);
      std::vector<ProviderModel> models = provider_models(p);
      if (k.placeholder) {
        ASSERT_EQ(models.size(), 1u);
        EXPECT_EQ(model_id(models[0]), provider_id(p));
      } else {
        ASSERT_EQ(models.size(), 2u);
        // The second row is checked to show that the fetched order is kept.
        EXPECT_EQ(model_id(models[1]), "b");
      }
    }
    // A real key with an empty fetched list gives an empty list.
    set_provider_fetched_models(p, {});
    EXPECT_TRUE(provider_models(p).empty());
  }
}

// The key plays no part for local servers: one is stored and the placeholder still appears. What
// counts is whether a list was ever stored, so the steps go from absent (placeholder) to empty (no
// rows) to a list with one row.
TEST(ProviderModels, LocalServersOfferThePlaceholderUntilAFetch) {
  for (ProviderKind kind : {ProviderKind::LMStudio, ProviderKind::Ollama}) {
    SCOPED_TRACE(provider_kind_name(kind));
    Provider p = catalogue(kind);
    set_provider_api_key(p, SharedString("ignored"));
    ASSERT_EQ(provider_models(p).size(), 1u);
    // The placeholder is disabled and fetched_row builds enabled rows, so the flag shows which of
    // the two this is.
    EXPECT_FALSE(model_is_enabled(provider_models(p)[0]));
    set_provider_fetched_models(p, {});
    EXPECT_TRUE(provider_models(p).empty());  // found nothing: empty, no placeholder
    set_provider_fetched_models(p, {fetched_row("m")});
    ASSERT_EQ(provider_models(p).size(), 1u);
    EXPECT_EQ(model_id(provider_models(p)[0]), "m");
  }
}

// Whatever modalities come in, Ollama rows are offered with Text alone: row "a" arrives with none,
// "b" with image and audio, and the third is an image model. ollama_model_from_record sets no
// modalities, so rows from a real fetch depend on this.
TEST(ProviderModels, OllamaRowsBecomeTextOnly) {
  Provider p = catalogue(ProviderKind::Ollama);
  ImageModel image;
  image.id = "img";
  image.input_modalities = {Modality::Image};
  std::vector<ProviderModel> rows{fetched_row("a", {}, {}), fetched_row("b", {Modality::Image, Modality::Audio}, {Modality::Image}), image};
  set_provider_fetched_models(p, std::move(rows));
  for (const ProviderModel& row : provider_models(p)) {
    EXPECT_EQ(model_input_modalities(row), std::vector<Modality>{Modality::Text}) << model_id(row).view();
    EXPECT_EQ(model_output_modalities(row), std::vector<Modality>{Modality::Text}) << model_id(row).view();
  }
  // LM Studio keeps what it was given.
  Provider lm = catalogue(ProviderKind::LMStudio);
  set_provider_fetched_models(lm, {fetched_row("b", {Modality::Image}, {Modality::Image})});
  EXPECT_EQ(model_input_modalities(provider_models(lm)[0]), std::vector<Modality>{Modality::Image});
}

// Handing fetched rows to a vendor with a built-in list is allowed and has no effect, so callers
// need not check the kind first. request_models likewise answers with provider_models for these
// vendors.
TEST(ProviderModels, FixedListsIgnoreFetchedModels) {
  for (ProviderKind kind : {ProviderKind::OpenAI, ProviderKind::HuggingFace, ProviderKind::Stability,
                            ProviderKind::Anthropic, ProviderKind::GoogleAI, ProviderKind::XAI, ProviderKind::Vercel}) {
    Provider p = catalogue(kind);
    // A list held by value, so it cannot change along with the provider and is a fair basis for
    // comparison.
    std::vector<ProviderModel> before = provider_models(p);
    set_provider_fetched_models(p, {fetched_row("x")});
    EXPECT_EQ(provider_models(p), before) << provider_kind_name(kind);
  }
}

// A changed base survives a reset for OpenAI, whereas LM Studio and Ollama go back to their
// localhost defaults. For Ollama, setting and resetting must also reach the client, and setting
// must not lose the transport the client was given.
TEST(ProviderBase, SetAndReset) {
  Provider open_ai = catalogue(ProviderKind::OpenAI);
  set_provider_api_base(open_ai, SharedString("https://proxy.example"));
  EXPECT_EQ(provider_api_base(open_ai), "https://proxy.example");
  reset_provider_api_base(open_ai);
  EXPECT_EQ(provider_api_base(open_ai), "https://proxy.example");  // only the local servers reset

  Provider lm = catalogue(ProviderKind::LMStudio);
  set_provider_api_base(lm, SharedString("http://h:1"));
  reset_provider_api_base(lm);
  EXPECT_EQ(provider_api_base(lm), "http://localhost:1234");

  Provider ollama = catalogue(ProviderKind::Ollama);
  HttpClientHandle transport = fake_client();
  // with_transport returns a client instead of changing the one it is called on, hence the
  // assignment back. Using a second transport shows that a new base keeps the current one rather
  // than bringing back the first.
  ollama.get_if<OllamaProvider>()->client = ollama.get_if<OllamaProvider>()->client.with_transport(transport);
  set_provider_api_base(ollama, SharedString("http://h:2"));
  EXPECT_EQ(ollama.get_if<OllamaProvider>()->client.base_url(), "http://h:2");
  EXPECT_EQ(ollama.get_if<OllamaProvider>()->client.transport(), transport);
  reset_provider_api_base(ollama);
  EXPECT_EQ(provider_api_base(ollama), "http://localhost:11434");
  EXPECT_EQ(ollama.get_if<OllamaProvider>()->client.base_url(), "http://localhost:11434");
}

// Copies share texts and clients but hold their own state: each has a separate model vector, and a
// setter replaces the text handle of one provider without touching the text both point to. The
// data() pointers are compared because equal content alone would not prove sharing.
TEST(ProviderCopy, SharesTextsAndClientsAndCopiesModelLists) {
  HttpClientHandle client = fake_client();
  Provider entity_value = open_router_provider(client);
  // The detour through std::string gives text created at run time. With static text, equal
  // pointers would say nothing about whether a copy shares its storage.
  set_provider_api_key(entity_value, SharedString(std::string("heap-key")));
  set_provider_api_base(entity_value, SharedString(std::string("https://heap.base")));
  set_provider_fetched_models(entity_value, {fetched_row("old")});
  // Counted after the set-up, because the local handle and the provider both own the client by
  // then; the copy must add exactly one owner.
  long clients_before = client.use_count();

  Provider copy = entity_value;
  EXPECT_EQ(client.use_count(), clients_before + 1);
  const auto& a = *entity_value.get_if<OpenRouterProvider>();
  const auto& b = *copy.get_if<OpenRouterProvider>();
  EXPECT_EQ(a.http_client, b.http_client);
  EXPECT_EQ(a.api_key->data(), b.api_key->data());
  EXPECT_EQ(a.api_base.data(), b.api_base.data());
  EXPECT_EQ(a.name.data(), b.name.data());
  ASSERT_EQ(b.models.size(), 1u);
  // Equal by value yet stored apart: the rows have different addresses, so enabling or disabling
  // one cannot affect the other list.
  EXPECT_EQ(a.models, b.models);
  EXPECT_NE(&a.models[0], &b.models[0]);
  EXPECT_EQ(model_id(a.models[0]).data(), model_id(b.models[0]).data());  // row texts shared too

  // A snapshot: later changes to the entity's value do not reach it, nor the other way round.
  set_provider_fetched_models(entity_value, {fetched_row("new")});
  set_provider_api_key(entity_value, std::nullopt);
  set_provider_api_base(entity_value, SharedString("https://other"));
  EXPECT_EQ(model_id(provider_models(copy)[0]), "old");
  EXPECT_EQ(provider_api_key(copy), std::optional<SharedString>(SharedString("heap-key")));
  EXPECT_EQ(provider_api_base(copy), "https://heap.base");
  // The other direction: disabling the copy's row must leave the entity's new row enabled, as
  // fetched_row made it.
  set_model_enabled(copy.get_if<OpenRouterProvider>()->models[0], false);
  EXPECT_TRUE(model_is_enabled(entity_value.get_if<OpenRouterProvider>()->models[0]));

  // Dropping the original leaves the copy usable.
  { Provider gone = std::move(entity_value); }
  // entity_value has been moved from and must not be read any more. The copy still works because
  // it owns its share of the texts and the client.
  EXPECT_EQ(provider_name(copy), "OpenRouter");
  EXPECT_EQ(copy.get_if<OpenRouterProvider>()->http_client, client);
}

// Of two copies of one provider, the one taken before the key was stored must not gain it, and the
// one taken afterwards must carry it.
TEST(ProviderCopy, KeyTakenBeforeAndAfterStoring) {
  Provider p = catalogue(ProviderKind::Anthropic);
  Provider before = p;
  set_provider_api_key(p, SharedString("k"));
  Provider after = p;
  EXPECT_FALSE(provider_api_key(before).has_value());
  EXPECT_EQ(provider_api_key(after), std::optional<SharedString>(SharedString("k")));
}

TEST(ProviderCopy, AbsentListStaysAbsentAndOllamaSharesItsTransport) {
  Provider lm = catalogue(ProviderKind::LMStudio);
  Provider lm_copy = lm;
  EXPECT_FALSE(lm_copy.get_if<LMStudioProvider>()->models.has_value());
  // An empty fetch makes the original's list present but empty. The earlier copy must still count
  // as never fetched, or it would offer no rows where the placeholder belongs.
  set_provider_fetched_models(lm, {});
  EXPECT_FALSE(lm_copy.get_if<LMStudioProvider>()->models.has_value());
  EXPECT_TRUE(lm.get_if<LMStudioProvider>()->models.has_value());

  Provider ollama = catalogue(ProviderKind::Ollama);
  HttpClientHandle transport = fake_client();
  ollama.get_if<OllamaProvider>()->client = ollama.get_if<OllamaProvider>()->client.with_transport(transport);
  Provider ollama_copy = ollama;
  EXPECT_EQ(ollama_copy.get_if<OllamaProvider>()->client.transport(), transport);
  // Only the original's client gets the new address. The copy's client keeps the default, although
  // both talk through the same transport.
  set_provider_api_base(ollama, SharedString("http://elsewhere:1"));
  EXPECT_EQ(ollama_copy.get_if<OllamaProvider>()->client.base_url(), "http://localhost:11434");
}

// The record is filled by hand. Its api_key field holds "k", yet provider_api_key answers none
// while provider_requires_api_key stays true, so for this vendor the getter is not a plain read of
// the field.
TEST(GitHubCopilot, NeverReportsAKey) {
  GitHubCopilotProvider record;
  record.name = "GitHub Copilot";
  record.api_key = SharedString("k");
  record.models.push_back(fetched_row("m"));
  Provider p = record;
  EXPECT_EQ(p.kind(), ProviderKind::GitHubCopilot);
  EXPECT_FALSE(provider_api_key(p).has_value());
  EXPECT_TRUE(provider_requires_api_key(p));
  EXPECT_FALSE(provider_is_local(p));
  EXPECT_FALSE(provider_has_remote_models(p));
  EXPECT_EQ(provider_models(p).size(), 1u);
  // The list counts as fixed: storing an empty one leaves the single row in place.
  set_provider_fetched_models(p, {});
  EXPECT_EQ(provider_models(p).size(), 1u);
}

// A missing-key text can be absent for two reasons, and the flags tell them apart. Stability has
// no chat text because chat is unsupported; LM Studio has none although chat is supported, because
// it needs no key. The texts are written out in full since their wording varies by vendor, as in
// "in settings" against "in the settings", and cannot be derived from the name.
TEST(ProviderLike, RequestKindsAndTheirFailureTexts) {
  struct Case {
    ProviderKind kind;
    std::optional<const char*> chat_key;  // absent: no key check, or not supported
    std::optional<const char*> image_key;
    std::optional<const char*> speech_key;
    bool chat, image, speech;
  };
  const Case cases[] = {
      {ProviderKind::OpenAI, "Provide your OpenAI API key in settings to continue",
       "Provide your OpenAI API key in settings to continue", "Provide your OpenAI API key in settings to continue",
       true, true, true},
      {ProviderKind::HuggingFace, "Provide your Hugging Face API key in settings to continue",
       "Provide your Hugging Face API key in settings to continue", std::nullopt, true, true, false},
      {ProviderKind::Stability, std::nullopt, "Provide your Stability API key in settings to continue", std::nullopt,
       false, true, false},
      {ProviderKind::OpenRouter, "provide your Open Router API key in the settings to continue", std::nullopt,
       std::nullopt, true, false, false},
      {ProviderKind::Anthropic, "provide your Anthropic API key in the settings to continue", std::nullopt,
       std::nullopt, true, false, false},
      {ProviderKind::GoogleAI, "Provide your GoogleAI API key in settings to continue",
       "Provide your GoogleAI API key in settings to continue", std::nullopt, true, true, false},
      {ProviderKind::PublicAICo, "Provide your publicai.co/SwissAI API key in settings to continue", std::nullopt,
       std::nullopt, true, false, false},
      {ProviderKind::XAI, "provide your xAI API key in the settings to continue",
       "provide your xAI API key in the settings to continue", std::nullopt, true, true, false},
      {ProviderKind::Vercel, "provide your Vercel API key in the settings to continue", std::nullopt, std::nullopt,
       true, false, false},
      {ProviderKind::LMStudio, std::nullopt, std::nullopt, std::nullopt, true, false, false},
      {ProviderKind::Ollama, std::nullopt, std::nullopt, std::nullopt, true, false, false},
  };
  // Converting to std::string makes the comparison go by text; pointers would be compared by
  // address.
  auto as_opt = [](std::optional<const char*> s) {
    return s ? std::optional<std::string>(*s) : std::nullopt;
  };
  for (const Case& c : cases) {
    Provider p = catalogue(c.kind);
    SCOPED_TRACE(provider_kind_name(c.kind));
    EXPECT_EQ(provider_supports(p, RequestKind::StreamLanguage), c.chat);
    EXPECT_EQ(provider_supports(p, RequestKind::Image), c.image);
    EXPECT_EQ(provider_supports(p, RequestKind::Speech), c.speech);
    EXPECT_EQ(missing_api_key_message(p, RequestKind::StreamLanguage), as_opt(c.chat_key));
    EXPECT_EQ(missing_api_key_message(p, RequestKind::Image), as_opt(c.image_key));
    EXPECT_EQ(missing_api_key_message(p, RequestKind::Speech), as_opt(c.speech_key));
  }
  // The vendor name is passed in as plain text, so these messages need no provider object.
  EXPECT_EQ(unsupported_request_error("Stability", RequestKind::StreamLanguage),
            "Stability does not support stream language request");
  EXPECT_EQ(unsupported_request_error("Anthropic", RequestKind::Image), "Anthropic does not support image request");
  EXPECT_EQ(unsupported_request_error("xAI", RequestKind::Speech), "xAI does not support speech request");
  // public_ai_models builds its error with this function from the provider's name, which gives
  // "Provide your publicai.co/SwissAI API key in settings to continue", the same text as in the
  // table above.
  EXPECT_EQ(missing_api_key_error("OpenAI"), "Provide your OpenAI API key in settings to continue");
}

// items[1] and items[2] hold the same provider and model and differ only in score, which lets the
// lookup show that it returns the first match. Addresses are compared, so the result must point
// into the given vector and is usable only while that vector stays unchanged.
TEST(ProviderModelItem, FindByIds) {
  Provider open_ai = catalogue(ProviderKind::OpenAI);
  Provider anthropic = catalogue(ProviderKind::Anthropic);
  std::vector<ProviderModelItem> items;
  items.emplace_back(provider_models(open_ai)[0], open_ai);
  items.emplace_back(provider_models(anthropic)[0], anthropic);
  items.push_back(ProviderModelItem(provider_models(anthropic)[0], anthropic).with_score(7));
  EXPECT_EQ(items[0].score(), 0);
  EXPECT_EQ(items[2].score(), 7);
  // with_score returns a changed item; the one it is called on keeps its 7.
  ProviderModelItem rescored = items[2].with_score(-3);
  EXPECT_EQ(rescored.score(), -3);
  EXPECT_EQ(items[2].score(), 7);

  EXPECT_EQ(find_provider_model_by_ids(items, "anthropic", "claude-sonnet-4-5"), &items[1]);  // the first match
  EXPECT_EQ(find_provider_model_by_ids(items, "open-ai", "gpt-5"), &items[0]);
  EXPECT_EQ(find_provider_model_by_ids(items, "open-ai", "claude-sonnet-4-5"), nullptr);  // both must match
  // Ids are compared with regard to case, and an absent id finds nothing instead of matching any
  // item.
  EXPECT_EQ(find_provider_model_by_ids(items, "Open-AI", "gpt-5"), nullptr);
  EXPECT_EQ(find_provider_model_by_ids(items, std::nullopt, "gpt-5"), nullptr);
  EXPECT_EQ(find_provider_model_by_ids(items, "open-ai", std::nullopt), nullptr);
  EXPECT_EQ(find_provider_model_by_ids({}, "open-ai", "gpt-5"), nullptr);
}

// The Google list has four language rows, so index 4 is its first image row. It covers the answers
// for a model without the language-only fields: no reasoning support and a null language view.
TEST(ProviderModel, QueriesAndDebugForms) {
  std::vector<ProviderModel> google = provider_models(catalogue(ProviderKind::GoogleAI));
  const ProviderModel& image = google[4];
  EXPECT_FALSE(model_is_reasoning_supported(image));
  EXPECT_EQ(model_as_language_model(image), nullptr);
  EXPECT_TRUE(model_is_reasoning_supported(google[0]));
  EXPECT_EQ(model_as_language_model(google[0])->max_output_token_count, 65536u);

  // rows_debug_form writes these texts to the log for PublicAI and LM Studio, so the exact form is
  // fixed here, down to None and Some(...).
  EXPECT_EQ(to_debug_string(image),
            "Image(ImageModel { id: \"gemini-2.5-flash-image-preview\", name: \"Gemini 2.5 Flash Image Preview\", "
            "description: None, is_enabled: false, input_modalities: [Text], output_modalities: [Image] })");
  // Applied from the inside out: the modalities are replaced first, then the enabled flag, and the
  // result is a model separate from the list.
  LanguageModel m = language_model_with_enabled(
      language_model_with_input_modalities(*model_as_language_model(google[0]), {Modality::Text, Modality::Audio}),
      true);
  m.description = SharedString("d");
  EXPECT_EQ(to_debug_string(ProviderModel(m)),
            "Language(LanguageModel { id: \"gemini-2.5-pro\", name: \"Gemini 2.5 Pro\", description: Some(\"d\"), "
            "max_token_count: 1048576, max_output_token_count: 65536, input_modalities: [Text, Audio], "
            "output_modalities: [Text], is_reasoning_supported: true, is_top_k_supported: false, is_enabled: true })");

  // set_model_enabled changes its argument in place and accepts both kinds of model, so each row
  // is copied before the call.
  ProviderModel row = google[0];
  set_model_enabled(row, true);
  EXPECT_TRUE(model_is_enabled(row));
  ProviderModel img = image;
  set_model_enabled(img, true);
  EXPECT_TRUE(model_is_enabled(img));
}

}  // namespace
}  // namespace ai
