// PipeWireNodes: a registry listing with two round trips: the first brings the globals, the second
// the details of the nodes and the default metadata bound in between.
#include "PipeWireNodes.h"

#include "PipeWireLibrary.h"

#include <pipewire/extensions/metadata.h>
#include <pipewire/pipewire.h>
#include <spa/utils/json.h>
#include <spa/utils/result.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// A session that takes longer than this to answer a listing is taken as gone.
constexpr int kAnswerSeconds = 3;
// Keys in the session's "default" metadata; their values are JSON objects that name the desktop's
// default sink and source.
constexpr const char* kDefaultSinkKey = "default.audio.sink";
constexpr const char* kDefaultSourceKey = "default.audio.source";

// False for a null text, so a node with no media class matches neither side.
bool startsWith(const char* text, const char* prefix)
{
    return text && std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

// The "name" of a default metadata value such as {"name":"Speakers"}.
std::string nameOfJson(const char* value)
{
    // it[0] walks the whole value and it[1] the members of its object; anything that is not an
    // object gives an empty name.
    spa_json it[2];
    spa_json_init(&it[0], value, std::strlen(value));
    if (spa_json_enter_object(&it[0], &it[1]) <= 0)
        return {};
    char key[64];
    char name[1024];
    // Each pass reads one key and then either returns the value of "name" or skips that key's
    // value. For {"name":"Speakers"} the first key matches and "Speakers" comes back; a "name"
    // whose value is not a string gives an empty name.
    while (spa_json_get_string(&it[1], key, sizeof key) > 0) {
        if (std::strcmp(key, "name") == 0)
            return spa_json_get_string(&it[1], name, sizeof name) > 0 ? name : std::string();
        const char* skipped;
        if (spa_json_next(&it[1], &skipped) <= 0)
            break;
    }
    return {};
}

}  // namespace

// The state of one listing connection, living only inside list(); each event callback finds it
// through its user-data pointer.
struct PipeWireNodes::Listing {
    // A proxy bound for its details, with its listener; each sits in its own heap block, so the
    // addresses handed to the library stay put while the vector grows.
    struct Bound {
        PipeWireNodes::Listing* listing = nullptr;
        pw_proxy* proxy = nullptr;
        spa_hook listener{};
        // An index rather than a reference: nodes_ grows by push_back while the registry still
        // announces globals, which would leave earlier references dangling.
        size_t node = 0;  // index in nodes
    };

    PipeWireNodes& out;
    pw_main_loop* loop = nullptr;
    pw_context* context = nullptr;
    pw_core* core = nullptr;
    pw_registry* registry = nullptr;
    spa_source* timer = nullptr;
    spa_hook coreListener{};
    spa_hook registryListener{};
    std::vector<std::unique_ptr<Bound>> bound;
    // Sequence number of the last sync; only a done carrying it ends the current round trip.
    int pending = 0;
    bool answered = false;

    explicit Listing(PipeWireNodes& nodes)
        : out(nodes)
    {
    }

    // Teardown runs in reverse order of creation, each listener removed before its proxy goes;
    // every step is checked because connect() may have stopped partway.
    ~Listing()
    {
        for (auto& b : bound) {
            spa_hook_remove(&b->listener);
            pw_proxy_destroy(b->proxy);
        }
        if (registry) {
            spa_hook_remove(&registryListener);
            pw_proxy_destroy(reinterpret_cast<pw_proxy*>(registry));
        }
        if (core) {
            spa_hook_remove(&coreListener);
            pw_core_disconnect(core);
        }
        if (context)
            pw_context_destroy(context);
        if (loop)
            pw_main_loop_destroy(loop);
    }

    // False at the first step that fails; the destructor frees whatever was already made.
    bool connect()
    {
        loop = pw_main_loop_new(nullptr);
        if (!loop)
            return false;
        context = pw_context_new(pw_main_loop_get_loop(loop), nullptr, 0);
        if (!context)
            return false;
        core = pw_context_connect(context, nullptr, 0);
        if (!core)
            return false;
        // The event tables are built once and shared; which Listing they serve comes from the
        // user-data pointer given with each listener.
        static const pw_core_events coreEvents = [] {
            pw_core_events e{};
            e.version = PW_VERSION_CORE_EVENTS;
            e.done = [](void* data, uint32_t id, int seq) {
                auto* self = static_cast<Listing*>(data);
                if (id == PW_ID_CORE && seq == self->pending) {
                    self->answered = true;
                    pw_main_loop_quit(self->loop);
                }
            };
            // A core error quits the loop with answered still false, so list() fails and reports
            // this message instead of its generic one.
            e.error = [](void* data, uint32_t id, int, int res, const char* message) {
                auto* self = static_cast<Listing*>(data);
                if (id == PW_ID_CORE) {
                    self->out.error_ = std::string("PipeWire: ") + (message ? message : spa_strerror(res));
                    pw_main_loop_quit(self->loop);
                }
            };
            return e;
        }();
        pw_core_add_listener(core, &coreListener, &coreEvents, this);
        // One-shot timer, armed by roundTrip(): it quits the loop without setting answered, so a
        // silent session ends as a failed listing.
        timer = pw_loop_add_timer(
            pw_main_loop_get_loop(loop), [](void* data, uint64_t) { pw_main_loop_quit(static_cast<Listing*>(data)->loop); },
            this);
        registry = pw_core_get_registry(core, PW_VERSION_REGISTRY, 0);
        static const pw_registry_events registryEvents = [] {
            pw_registry_events e{};
            e.version = PW_VERSION_REGISTRY_EVENTS;
            e.global = [](void* data, uint32_t id, uint32_t, const char* type, uint32_t, const spa_dict* props) {
                static_cast<Listing*>(data)->global(id, type, props);
            };
            return e;
        }();
        pw_registry_add_listener(registry, &registryListener, &registryEvents, this);
        return true;
    }

    // Waits until the session has answered everything asked so far.
    bool roundTrip()
    {
        answered = false;
        // The returned sequence is stored so that the done event can tell this sync's answer from
        // earlier ones.
        pending = pw_core_sync(core, PW_ID_CORE, pending);
        timespec timeout{kAnswerSeconds, 0};
        // Rearmed on every round trip, relative to now, with no repeat interval.
        pw_loop_update_timer(pw_main_loop_get_loop(loop), timer, &timeout, nullptr, false);
        pw_main_loop_run(loop);
        return answered;
    }

    void global(uint32_t id, const char* type, const spa_dict* props)
    {
        if (!props)
            return;
        if (std::strcmp(type, PW_TYPE_INTERFACE_Node) == 0) {
            const char* mediaClass = spa_dict_lookup(props, PW_KEY_MEDIA_CLASS);
            // A prefix match, so media classes longer than these, such as "Audio/Source/Virtual",
            // count too.
            const bool source = startsWith(mediaClass, "Audio/Source");
            if (!source && !startsWith(mediaClass, "Audio/Sink"))
                return;
            Node node;
            node.id = id;
            node.source = source;
            const char* name = spa_dict_lookup(props, PW_KEY_NODE_NAME);
            const char* description = spa_dict_lookup(props, PW_KEY_NODE_DESCRIPTION);
            node.name = name ? name : "";
            node.description = description ? description : node.name;
            out.nodes_.push_back(node);
            // Its channels stay 0 until its info arrives in the next round trip.
            bindNode(id, out.nodes_.size() - 1);
        } else if (std::strcmp(type, PW_TYPE_INTERFACE_Link) == 0) {
            const char* output = spa_dict_lookup(props, PW_KEY_LINK_OUTPUT_NODE);
            // A value strtoul cannot read becomes 0.
            if (output)
                out.linkedOutputs_.push_back(static_cast<uint32_t>(std::strtoul(output, nullptr, 10)));
        } else if (std::strcmp(type, PW_TYPE_INTERFACE_Metadata) == 0) {
            const char* name = spa_dict_lookup(props, PW_KEY_METADATA_NAME);
            if (name && std::strcmp(name, "default") == 0)
                bindDefaults(id);
        }
    }

    // The node's details carry its port counts: a source's channels are its outputs, a sink's its
    // inputs (its outputs are the monitor).
    void bindNode(uint32_t id, size_t index)
    {
        auto b = std::make_unique<Bound>();
        b->listing = this;
        b->node = index;
        b->proxy = static_cast<pw_proxy*>(pw_registry_bind(registry, id, PW_TYPE_INTERFACE_Node, PW_VERSION_NODE, 0));
        // A failed bind leaves the node listed with 0 channels.
        if (!b->proxy)
            return;
        static const pw_node_events nodeEvents = [] {
            pw_node_events e{};
            e.version = PW_VERSION_NODE_EVENTS;
            e.info = [](void* data, const pw_node_info* info) {
                auto* b = static_cast<Bound*>(data);
                Node& node = b->listing->out.nodes_[b->node];
                // Each info event overwrites the count, so the last one received wins.
                node.channels = node.source ? info->n_output_ports : info->n_input_ports;
            };
            return e;
        }();
        pw_proxy_add_object_listener(b->proxy, &b->listener, &nodeEvents, b.get());
        bound.push_back(std::move(b));
    }

    void bindDefaults(uint32_t id)
    {
        auto b = std::make_unique<Bound>();
        b->listing = this;
        b->proxy = static_cast<pw_proxy*>(pw_registry_bind(registry, id, PW_TYPE_INTERFACE_Metadata, PW_VERSION_METADATA, 0));
        if (!b->proxy)
            return;
        static const pw_metadata_events metadataEvents = [] {
            pw_metadata_events e{};
            e.version = PW_VERSION_METADATA_EVENTS;
            e.property = [](void* data, uint32_t subject, const char* key, const char*, const char* value) {
                auto* b = static_cast<Bound*>(data);
                // Only entries about the whole session count; any other subject, or a missing key
                // or value, is skipped.
                if (subject != PW_ID_CORE || !key || !value)
                    return 0;
                if (std::strcmp(key, kDefaultSinkKey) == 0)
                    b->listing->out.defaultSink_ = nameOfJson(value);
                else if (std::strcmp(key, kDefaultSourceKey) == 0)
                    b->listing->out.defaultSource_ = nameOfJson(value);
                return 0;
            };
            return e;
        }();
        pw_proxy_add_object_listener(b->proxy, &b->listener, &metadataEvents, b.get());
        bound.push_back(std::move(b));
    }
};

// Every result is cleared first, so a failed listing leaves empty lists and a set error.
bool PipeWireNodes::list()
{
    PipeWireLibrary::init();
    nodes_.clear();
    linkedOutputs_.clear();
    defaultSource_.clear();
    defaultSink_.clear();
    error_.clear();
    Listing listing(*this);
    if (!listing.connect()) {
        error_ = "no PipeWire session answers";
        return false;
    }
    // The first round trip brings the globals, whose callbacks issue binds; the second brings
    // those binds' info and metadata properties. When the first fails the second is not tried.
    if (!listing.roundTrip() || !listing.roundTrip()) {
        // An error the core reported is kept over the generic message.
        if (error_.empty())
            error_ = "the PipeWire session did not answer";
        return false;
    }
    return true;
}

// Linear search for the first node with this name on this side; the pointer lives until the next
// list().
const PipeWireNodes::Node* PipeWireNodes::find(const std::string& name, bool source) const
{
    for (const Node& node : nodes_)
        if (node.source == source && node.name == name)
            return &node;
    return nullptr;
}

unsigned PipeWireNodes::readersOf(const std::string& sourceName) const
{
    const Node* node = find(sourceName, true);
    if (!node)
        return 0;
    // Counts every link entry whose output node is this source's id: with the id 42 appearing
    // twice in linkedOutputs_, the answer is 2.
    return static_cast<unsigned>(std::count(linkedOutputs_.begin(), linkedOutputs_.end(), node->id));
}

bool PipeWireNodes::serverRuns()
{
    // A full listing on a throwaway object; only its success is kept.
    PipeWireNodes nodes;
    return nodes.list();
}
