/* A small plug-in module for the framework's own tests: "test.source" nodes
 * send the packets {"seq": 0..count-1} and then {"endofstream": 1}. */
#include "tvl_kmf/kmf.h"

#include <stdint.h>

/* State shared by a node and its output port, both of which hold it as user data. The queue is
   null until a connection is made. */
typedef struct {
    int64_t next;
    int64_t count;
    KMFList* queue;
} SourceData;

/* Releases the queue before the structure that holds its pointer. Clearing the user data makes a
   second call return at the null check. */
static void sourceDestroy(KMFNode* node)
{
    SourceData* d = (SourceData*)kmf_nodeGetUserData(node);
    if (!d) return;
    kmf_release(d->queue);
    kmf_free(kmf_objectGetContext(node), d);
    kmf_nodeSetUserData(node, 0);
}

/* Sends one packet per call. With a count of 3, the calls with next at 0, 1 and 2 send numbers,
   and the call at 3 sends the end packet and marks the node finished. */
static int sourceWork(KMFNode* node)
{
    SourceData* d = (SourceData*)kmf_nodeGetUserData(node);
    KMFTable* packet = kmf_newTable(kmf_objectGetContext(node));
    int ok;
    if (!packet) return 0;
    if (d->next < d->count) kmf_tableSetInt(packet, "seq", d->next);
    else kmf_tableSetInt(packet, "endofstream", 1);
    ok = kmf_listAdd(d->queue, kmf_asValue(packet));
    /* The list holds its own reference by now. */
    kmf_release(packet);
    /* next moves on only if the list took the packet; with a full list the same number is tried
       again on the next call. */
    if (ok && d->next++ >= d->count) kmf_nodeSetFinishedForNow(node, 1);
    return 1;
}

static int sourceCommand(KMFNode* node, KMFTable* command)
{
    SourceData* d = (SourceData*)kmf_nodeGetUserData(node);
    /* The empty default spares a null check: without a command the first character is 0 and the
       request is refused. */
    const char* c = kmf_tableGetString(command, "command", "");
    if (c[0] == 'c') { /* "count" */
        d->count = kmf_tableGetInt(command, "count", 0);
        return 1;
    }
    kmf_setLastError(kmf_objectGetContext(node), KMF_ERROR_NOT_SUPPORTED);
    return 0;
}

static int outConnected(KMFPort* port, KMFPortConnector* connector)
{
    SourceData* d = (SourceData*)kmf_portGetUserData(port);
    kmf_release(d->queue);
    d->queue = kmf_portConnectorGetQueue(connector);
    return 1;
}

static int64_t createNode(KMFContext* context, KMFGraph* graph)
{
    KMFNode* node = kmf_graphAddNewNode(graph, "test.source");
    SourceData* d;
    KMFPort* port;
    KMFTable* description;
    int64_t id;
    if (!node) return 0;
    d = (SourceData*)kmf_zalloc(context, sizeof(SourceData));
    d->count = 3;
    kmf_nodeSetUserData(node, d);
    kmf_nodeSetDestroyFunc(node, sourceDestroy);
    kmf_nodeSetWorkFunc(node, sourceWork);
    kmf_nodeSetCommandFunc(node, sourceCommand);
    port = kmf_nodeAddNewPort(node, KMF_PORT_OUTPUT, "test.source.out");
    description = kmf_newTable(context);
    kmf_tableSetString(description, "portclass", "data");
    kmf_portSetDescription(port, kmf_asValue(description));
    kmf_portSetUserData(port, d);
    /* Keeps the node from working before outConnected has supplied a queue. */
    kmf_portSetMinConnections(port, 1);
    kmf_portSetOnConnectFunc(port, outConnected);
    kmf_release(description);
    kmf_release(port);
    id = kmf_nodeGetID(node);
    kmf_release(node);
    return id;
}

__attribute__((visibility("default"))) int kmf_pluginModuleInit(KMFContext* context)
{
    KMFPlugin* plugin = kmf_newPlugin(context, "test.source");
    if (!plugin) return 0;
    kmf_pluginSetDirectCreateNodeFunc(plugin, createNode);
    kmf_release(plugin);
    return 1;
}
