// Graphs, nodes, ports, connectors and the scheduler.
#include "internal.h"

#include <new>

using kmf::Ref;

// ---- teardown

KMFGraph::~KMFGraph()
{
    // Nodes go in reverse order so sinks let go of queues after their sources.
    for (auto it = nodes.rbegin(); it != nodes.rend(); ++it) (*it)->teardown();
    // Released in a second pass, so that while one node's destroy function runs, the other entries
    // of the list are still live objects.
    for (KMFNode* n : nodes) kmf_release(n);
}

// Breaks the cycle in which a node owns its ports and each port counts its node; without this step
// neither count would reach zero. Runs at most once per node.
void KMFNode::teardown()
{
    if (tornDown) return;
    // Set before the destroy function runs, so a nested call returns at once and
    // kmf_nodeAddNewPort refuses to add ports to a dying node.
    tornDown = true;
    // Keeps the node alive to the end of this method while the callback and the released ports
    // drop their references to it.
    kmf::retain(this);
    // Called while ports, user data and the graph pointer are still in place, so the callback can
    // use them for its clean-up.
    if (destroyFunc) destroyFunc(this);
    std::vector<KMFPort*> gone;
    gone.swap(ports);
    // All ports are disconnected before the first is released. A port that someone else still
    // holds survives, but without connections.
    for (KMFPort* p : gone) p->disconnectAll();
    for (KMFPort* p : gone) kmf_release(p);
    graph = nullptr;
    kmf_release(this);
}

KMFNode::~KMFNode()
{
    for (KMFPort* p : ports) {
        p->disconnectAll();
        kmf_release(p);
    }
}

// True when each port has at least its minimum of connections: a port with minimum 1 and no
// connector blocks the node, while the default minimum of 0 never does. A node without ports is
// runnable.
bool KMFNode::runnable() const
{
    for (const KMFPort* p : ports)
        if (static_cast<int>(p->connectors.size()) < p->minConnections) return false;
    return true;
}

void KMFPort::disconnectAll()
{
    std::vector<KMFPortConnector*> gone;
    // Swapped out first, so the port's list is already empty if a release leads back here.
    gone.swap(connectors);
    for (KMFPortConnector* c : gone) {
        // Only this port's end is let go. The other port keeps its connector, now without a
        // partner, so its connection count stays the same and the shared queue lives on with
        // whatever it still holds.
        if (c->partner) c->partner->partner = nullptr;
        c->partner = nullptr;
        kmf_release(c);
    }
}

KMFPort::~KMFPort()
{
    disconnectAll();
    kmf_release(description);
    kmf_release(node);
}

KMFPortConnector::~KMFPortConnector()
{
    // Also covers connectors that never got into a port's list, such as those of a refused
    // connection, so the other end is not left with a dangling pointer.
    if (partner) partner->partner = nullptr;
    kmf_release(queue);
    kmf_release(port);
}

namespace {

// The result is borrowed, and torn-down nodes are found as well, so callers retain it or test
// tornDown as they need.
KMFNode* nodeById(const KMFGraph* graph, int64_t id)
{
    if (!graph) return nullptr;
    for (KMFNode* n : graph->nodes)
        if (n->id == id) return n;
    return nullptr;
}

// Connections join ports of the same class when both name one.
bool classesMatch(const KMFPort* a, const KMFPort* b)
{
    const char* ca = kmf_tableGetString(kmf_asTable(a->description), "portclass", nullptr);
    const char* cb = kmf_tableGetString(kmf_asTable(b->description), "portclass", nullptr);
    // A missing class matches anything: "staticcommand" connects to a port without a class but not
    // to one of class "audio". The std::string makes this a comparison of text, not of pointers.
    return !ca || !cb || std::string(ca) == cb;
}

bool belongsTo(const KMFGraph* graph, const KMFPort* port)
{
    // The port counts its node, so the pointer stays valid after teardown; the node's graph is
    // null by then and the test fails.
    return port->node && port->node->graph == graph && !port->node->tornDown;
}

}  // namespace

extern "C" {

// ---- graphs

KMF_API KMFGraph* kmf_newGraph(KMFContext* context, int flags)
{
    if (!context) return nullptr;
    auto* g = new (std::nothrow) KMFGraph(context);
    if (!g) kmf::setError(context, KMF_ERROR_NO_MEMORY);
    return g;
}

KMF_API KMFNode* kmf_graphAddNewNode(KMFGraph* graph, const char* name)
{
    if (!graph || !name) {
        kmf::setError(graph ? graph->context : nullptr, KMF_ERROR_INVALID_ARGUMENT);
        return nullptr;
    }
    try {
        // IDs come from the context and start at 1, so they are unique across all its graphs and 0
        // stays free to mean "no node". Names are not checked for duplicates; kmf_graphFindNode
        // returns the first match in the order added.
        auto* n = new KMFNode(graph->context, name, graph->context->nextNodeId.fetch_add(1));
        n->graph = graph;
        graph->nodes.push_back(n);  // the graph's reference
        kmf::retain(n);             // the caller's
        return n;
    } catch (const std::bad_alloc&) {
        kmf::setError(graph->context, KMF_ERROR_NO_MEMORY);
        return nullptr;
    }
}

KMF_API int64_t kmf_graphDirectCreateNode(KMFGraph* graph, const char* pluginName, int flags)
{
    if (!graph || !pluginName) return 0;
    // The Ref holds the plug-in for the whole call, so it cannot go away while its create function
    // runs. That function's return value is passed on as the node ID.
    Ref<KMFPlugin> plugin(kmf_findPlugin(graph->context, pluginName));
    if (!plugin || !plugin->createNode) {
        kmf::setError(graph->context, KMF_ERROR_NOT_FOUND);
        return 0;
    }
    return plugin->createNode(graph->context, graph);
}

// Builds a node whose single output port has the node's own name and carries the command in its
// description, where a connected port can read it through its connector. The caller receives a
// reference to the node.
KMF_API KMFNode* kmf_graphAddNewStaticCommandNode(KMFGraph* graph, const char* command, KMFTable* params,
                                                  const char* name, int flags)
{
    if (!graph || !command || !name) return nullptr;
    KMFValue* copy = nullptr;
    if (params) {
        // The description is a copy, so the entries added below do not show up in the caller's
        // table.
        if (!kmf_valueClone(params, &copy)) return nullptr;
    } else {
        copy = kmf_newTable(graph->context);
    }
    Ref<KMFTable> description(kmf_asTable(copy));
    if (!description || !kmf_tableSetString(description.get(), "portclass", "staticcommand") ||
        !kmf_tableSetString(description.get(), "command", command))
        return nullptr;
    Ref<KMFNode> node(kmf_graphAddNewNode(graph, name));
    if (!node) return nullptr;
    Ref<KMFPort> port(kmf_nodeAddNewPort(node.get(), KMF_PORT_OUTPUT, name));
    if (!port || !kmf_portSetDescription(port.get(), description.get())) return nullptr;
    // Hands the caller's reference over; leaving it to the Ref would drop it at return.
    return node.release();
}

KMF_API int64_t kmf_graphFindNode(KMFGraph* graph, const char* name)
{
    if (!graph || !name) return 0;
    // Nodes are tried in the order added, and those already torn down are passed over.
    for (KMFNode* n : graph->nodes)
        if (!n->tornDown && n->name == name) return n->id;
    kmf::setError(graph->context, KMF_ERROR_NOT_FOUND);
    return 0;
}

KMF_API KMFNode* kmf_graphGetNode(KMFGraph* graph, int64_t nodeId)
{
    KMFNode* n = nodeById(graph, nodeId);
    // The caller must release the node; retain ignores null, so an unknown ID simply gives null.
    kmf::retain(n);
    return n;
}

KMF_API KMFPort* kmf_graphFindNodePort(KMFGraph* graph, int64_t nodeId, const char* portName)
{
    KMFNode* n = nodeById(graph, nodeId);
    // An unknown node ID gives null without touching the last error; only a missing port name
    // reports KMF_ERROR_NOT_FOUND.
    if (!n || !portName) return nullptr;
    for (KMFPort* p : n->ports)
        if (p->name == portName) {
            kmf::retain(p);
            return p;
        }
    kmf::setError(graph->context, KMF_ERROR_NOT_FOUND);
    return nullptr;
}

// Joins an output and an input, given in either order, by two connectors that share one queue.
// Checks come first, then the callbacks, and only then do the ports list their connectors, so a
// failure at any step leaves both lists as this function found them.
KMF_API int kmf_graphCreateConnection(KMFGraph* graph, KMFPort* a, KMFPort* b)
{
    if (!graph || !a || !b || a == b) return 0;
    KMFContext* ctx = graph->context;
    // After the swap an output, if there is one, is in a. Two inputs stay two inputs, and the
    // direction test below rejects them.
    if (a->direction == KMF_PORT_INPUT) std::swap(a, b);
    KMFPort* out = a;
    KMFPort* in = b;
    if (out->direction != KMF_PORT_OUTPUT || in->direction != KMF_PORT_INPUT || !belongsTo(graph, out) ||
        !belongsTo(graph, in) || out->node == in->node) {
        kmf::setError(ctx, KMF_ERROR_INVALID_ARGUMENT);
        return 0;
    }
    auto full = [](const KMFPort* p) {
        // A negative maximum means no limit. With a maximum of 2 the third connection is refused,
        // and with 0 the first one is.
        return p->maxConnections >= 0 && static_cast<int>(p->connectors.size()) >= p->maxConnections;
    };
    if (full(out) || full(in) || !classesMatch(out, in)) {
        kmf::setError(ctx, KMF_ERROR_REFUSED);
        return 0;
    }
    Ref<KMFList> queue(kmf_newList(ctx));
    if (!queue) return 0;
    // Each connector counts its port and the queue, so the queue outlives this function through
    // its two ends, even though the local Ref lets go.
    Ref<KMFPortConnector> outEnd(new (std::nothrow) KMFPortConnector(ctx, out, queue.get()));
    Ref<KMFPortConnector> inEnd(new (std::nothrow) KMFPortConnector(ctx, in, queue.get()));
    if (!outEnd || !inEnd) {
        kmf::setError(ctx, KMF_ERROR_NO_MEMORY);
        return 0;
    }
    // Linked before the callbacks, so an onConnect function can already read the other side's
    // description through its connector.
    outEnd->partner = inEnd.get();
    inEnd->partner = outEnd.get();
    // Ports stay alive across the callbacks even if a callback drops its own references.
    Ref<KMFPort> keepOut(out), keepIn(in);
    // A Ref adopts a pointer without counting it, so these retains supply the references that
    // keepOut and keepIn drop at the end.
    kmf::retain(out);
    kmf::retain(in);
    // The output side is asked first, and a zero return refuses the connection. The new connector
    // is not in the port's list yet, so kmf_portGetConnectionCount does not include it during the
    // callback.
    if (out->onConnect && !out->onConnect(out, outEnd.get())) {
        if (kmf_getLastError(ctx) == KMF_ERROR_NONE) kmf::setError(ctx, KMF_ERROR_REFUSED);
        return 0;
    }
    if (in->onConnect && !in->onConnect(in, inEnd.get())) {
        if (kmf_getLastError(ctx) == KMF_ERROR_NONE) kmf::setError(ctx, KMF_ERROR_REFUSED);
        return 0;
    }
    try {
        // Both lists get their space before either is changed. The two push_back calls then cannot
        // throw, and a connection never ends up listed on one side only.
        out->connectors.reserve(out->connectors.size() + 1);
        in->connectors.reserve(in->connectors.size() + 1);
    } catch (const std::bad_alloc&) {
        kmf::setError(ctx, KMF_ERROR_NO_MEMORY);
        return 0;
    }
    out->connectors.push_back(outEnd.release());
    in->connectors.push_back(inEnd.release());
    return 1;
}

// Runs one round: each ready node works once, then each connector with queued data. Data that
// nodes queue in the first pass can therefore move on in the second. Returns 1 if nothing failed,
// also when there was nothing to do.
KMF_API int kmf_graphWork(KMFGraph* graph)
{
    if (!graph) return 0;
    KMFContext* ctx = graph->context;
    // Keeps the graph alive if a work function drops the last outside reference to it.
    Ref<KMFGraph> keep(graph);
    kmf::retain(graph);
    const int before = kmf_getLastError(ctx);
    int firstError = KMF_ERROR_NONE;
    auto call = [&](auto&& func) {
        // Cleared before each call, so a code found afterwards comes from that call. The first
        // failure is remembered and the round goes on; a failure that sets no code counts as
        // KMF_ERROR_FAILED.
        kmf::setError(ctx, KMF_ERROR_NONE);
        if (func()) return true;
        int e = kmf_getLastError(ctx);
        if (firstError == KMF_ERROR_NONE) firstError = e != KMF_ERROR_NONE ? e : KMF_ERROR_FAILED;
        return false;
    };
    // Indexes, not iterators: work functions may add nodes and ports.
    for (size_t i = 0; i < graph->nodes.size(); ++i) {
        // Copied out of the vector, because a node added by the work function can move the
        // vector's storage. The size is read again on each pass, so such a node still gets its
        // turn in this round.
        KMFNode* n = graph->nodes[i];
        if (n->tornDown || !n->workFunc || n->finishedForNow || !n->runnable()) continue;
        // A failing node would fail every round: it rests until its flag is cleared.
        if (!call([&] { return n->workFunc(n); })) n->finishedForNow = true;
    }
    for (size_t i = 0; i < graph->nodes.size(); ++i) {
        KMFNode* n = graph->nodes[i];
        for (size_t j = 0; j < n->ports.size(); ++j) {
            KMFPort* p = n->ports[j];
            for (size_t k = 0; k < p->connectors.size(); ++k) {
                // Held during its work function, which may disconnect the port and so drop the
                // port's own reference.
                Ref<KMFPortConnector> c(p->connectors[k]);
                kmf::retain(c.get());
                if (!c->workFunc || c->queue->entries.empty()) continue;
                // A failing connector is not put to rest as a node is: it is called again next
                // round if its queue still has entries.
                call([&] { return c->workFunc(c.get()); });
            }
        }
    }
    // The first failure of the round wins. Without one, the code from before the round is put
    // back, so the clearing above does not lose it.
    kmf::setError(ctx, firstError != KMF_ERROR_NONE ? firstError : before);
    return firstError == KMF_ERROR_NONE ? 1 : 0;
}

KMF_API int kmf_graphGetFinishedForNow(KMFGraph* graph)
{
    if (!graph) return 1;
    for (const KMFNode* n : graph->nodes) {
        if (n->tornDown) continue;
        // Mirrors the conditions of kmf_graphWork: a node that lacks connections does not count as
        // pending, since a round would skip it.
        if (n->workFunc && !n->finishedForNow && n->runnable()) return 0;
        for (const KMFPort* p : n->ports)
            for (const KMFPortConnector* c : p->connectors)
                if (c->workFunc && !c->queue->entries.empty()) return 0;
    }
    return 1;
}

KMF_API int kmf_graphDoNodeCommand(KMFGraph* graph, int64_t nodeId, KMFTable* command)
{
    KMFNode* n = nodeById(graph, nodeId);
    if (!n || n->tornDown || !command) {
        kmf::setError(graph ? graph->context : nullptr, KMF_ERROR_INVALID_ARGUMENT);
        return 0;
    }
    if (!n->commandFunc) {
        kmf::setError(graph->context, KMF_ERROR_NOT_SUPPORTED);
        return 0;
    }
    // The node stays alive even if its command function drops other references to it. The
    // function's result goes to the caller unchanged.
    Ref<KMFNode> keep(n);
    kmf::retain(n);
    return n->commandFunc(n, command);
}

// ---- nodes

KMF_API int64_t kmf_nodeGetID(const KMFNode* node)
{
    return node ? node->id : 0;
}

KMF_API const char* kmf_nodeGetName(const KMFNode* node)
{
    return node ? node->name.c_str() : nullptr;
}

KMF_API void kmf_nodeSetUserData(KMFNode* node, void* data)
{
    if (node) node->userData = data;
}

KMF_API void* kmf_nodeGetUserData(const KMFNode* node)
{
    return node ? node->userData : nullptr;
}

// The function runs once, at the start of the node's teardown, with the user data still set, which
// makes it the place to free that data.
KMF_API void kmf_nodeSetDestroyFunc(KMFNode* node, KMFNodeDestroyFunc func)
{
    if (node) node->destroyFunc = func;
}

KMF_API void kmf_nodeSetWorkFunc(KMFNode* node, KMFNodeWorkFunc func)
{
    if (node) node->workFunc = func;
}

KMF_API void kmf_nodeSetCommandFunc(KMFNode* node, KMFNodeCommandFunc func)
{
    if (node) node->commandFunc = func;
}

KMF_API KMFPort* kmf_nodeAddNewPort(KMFNode* node, int direction, const char* name)
{
    if (!node || !name || (direction != KMF_PORT_INPUT && direction != KMF_PORT_OUTPUT) || node->tornDown) {
        kmf::setError(node ? node->context : nullptr, KMF_ERROR_INVALID_ARGUMENT);
        return nullptr;
    }
    // Names are unique per node across both directions, so an input and an output cannot share one
    // and a lookup by name is unambiguous.
    for (const KMFPort* p : node->ports)
        if (p->name == name) {
            kmf::setError(node->context, KMF_ERROR_EXISTS);
            return nullptr;
        }
    try {
        // Space is reserved first so that the push_back after the allocation cannot throw and lose
        // the new port.
        node->ports.reserve(node->ports.size() + 1);
        auto* p = new KMFPort(node->context, node, direction, name);
        node->ports.push_back(p);  // the node's reference
        kmf::retain(p);            // the caller's
        return p;
    } catch (const std::bad_alloc&) {
        kmf::setError(node->context, KMF_ERROR_NO_MEMORY);
        return nullptr;
    }
}

KMF_API void kmf_nodeSetFinishedForNow(KMFNode* node, int finished)
{
    // Any nonzero value rests the node. kmf_graphWork sets this flag after a failure but never
    // clears it, so a call with 0 is needed before the node works again.
    if (node) node->finishedForNow = finished != 0;
}

KMF_API int kmf_nodeGetFinishedForNow(const KMFNode* node)
{
    return node && node->finishedForNow ? 1 : 0;
}

// ---- ports

KMF_API const char* kmf_portGetName(const KMFPort* port)
{
    return port ? port->name.c_str() : nullptr;
}

KMF_API int kmf_portGetDirection(const KMFPort* port)
{
    return port ? port->direction : -1;
}

KMF_API void kmf_portSetUserData(KMFPort* port, void* data)
{
    if (port) port->userData = data;
}

KMF_API void* kmf_portGetUserData(const KMFPort* port)
{
    return port ? port->userData : nullptr;
}

KMF_API int kmf_portSetDescription(KMFPort* port, KMFValue* description)
{
    if (!port || !description) return 0;
    // Retained before the old value is released, so that setting the same description again is
    // harmless.
    kmf::retain(description);
    kmf_release(port->description);
    port->description = description;
    return 1;
}

KMF_API KMFValue* kmf_portGetDescription(const KMFPort* port)
{
    if (!port || !port->description) return nullptr;
    kmf::retain(port->description);
    return port->description;
}

KMF_API void kmf_portSetMinConnections(KMFPort* port, int count)
{
    // A negative count becomes 0, meaning no minimum. The value is checked when the scheduler
    // picks nodes, not when ports are connected.
    if (port) port->minConnections = count > 0 ? count : 0;
}

KMF_API void kmf_portSetMaxConnections(KMFPort* port, int count)
{
    // Any negative count is stored as -1, meaning no limit. Lowering the maximum below the current
    // count cuts no connection and only blocks new ones.
    if (port) port->maxConnections = count < 0 ? -1 : count;
}

KMF_API int kmf_portGetConnectionCount(const KMFPort* port)
{
    return port ? static_cast<int>(port->connectors.size()) : 0;
}

KMF_API void kmf_portSetOnConnectFunc(KMFPort* port, KMFPortOnConnectFunc func)
{
    if (port) port->onConnect = func;
}

KMF_API KMFNode* kmf_portGetNode(const KMFPort* port)
{
    if (!port) return nullptr;
    kmf::retain(port->node);
    return port->node;
}

// ---- connectors

KMF_API KMFValue* kmf_portConnectorGetPartnerDescription(const KMFPortConnector* connector)
{
    // The partner is null once the other end is gone, so callers must expect null on an existing
    // connector.
    if (!connector || !connector->partner) return nullptr;
    return kmf_portGetDescription(connector->partner->port);
}

KMF_API KMFList* kmf_portConnectorGetQueue(const KMFPortConnector* connector)
{
    if (!connector) return nullptr;
    // Both ends return the same list, so entries added at one end are seen at the other. The
    // caller must release its reference.
    kmf::retain(connector->queue);
    return connector->queue;
}

KMF_API KMFPort* kmf_portConnectorGetPort(const KMFPortConnector* connector)
{
    if (!connector) return nullptr;
    kmf::retain(connector->port);
    return connector->port;
}

KMF_API void kmf_portConnectorSetUserData(KMFPortConnector* connector, void* data)
{
    if (connector) connector->userData = data;
}

KMF_API void* kmf_portConnectorGetUserData(const KMFPortConnector* connector)
{
    return connector ? connector->userData : nullptr;
}

KMF_API void kmf_portConnectorSetWorkFunc(KMFPortConnector* connector, KMFConnectorWorkFunc func)
{
    // The scheduler calls the function only while the shared queue holds entries, so it need not
    // expect an empty queue at the start.
    if (connector) connector->workFunc = func;
}

KMF_API int64_t kmf_graphDirectCreateNodeInBox(KMFGraph* graph, const char* pluginName, int)
{
    return kmf_graphDirectCreateNode(graph, pluginName, 0);
}

KMF_API KMFNode* kmf_graphGetFirstNode(KMFGraph* graph)
{
    // Returns a borrowed pointer: unlike kmf_graphGetNode no reference is added, so the caller
    // must not release it.
    return graph && !graph->nodes.empty() ? graph->nodes.front() : nullptr;
}

KMF_API KMFNode* kmf_nodeGetNext(KMFNode* node)
{
    // A torn-down node has no graph any more, so a walk that stands on one ends here.
    if (!node || !node->graph) return nullptr;
    const auto& nodes = node->graph->nodes;
    // Written as i + 1 < size because size - 1 would wrap around on an empty list. The last node
    // has no successor and gives null; the result is borrowed.
    for (size_t i = 0; i + 1 < nodes.size(); ++i)
        if (nodes[i] == node) return nodes[i + 1];
    return nullptr;
}

}  // extern "C"
