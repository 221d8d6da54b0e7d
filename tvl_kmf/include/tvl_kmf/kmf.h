/*
 * tvl_kmf: the media framework library.
 *
 * Contexts own plug-ins and loaded modules; graphs of nodes joined through
 * ports move packets (tables of named values) through connector queues, and
 * a simple scheduler calls the nodes' work functions.
 *
 * Object rules:
 * - Every object is reference counted and released with kmf_release.
 * - Functions that return an object (kmf_new..., ...Get... returning an
 *   object pointer, kmf_listRemoveFirst) hand the caller a reference of its
 *   own. The kmf_as... casts do not: they answer the same object as another
 *   type, or null when it is of another kind.
 * - Functions that return text (const char*) answer memory owned by the
 *   object; it stays valid while the object holds it.
 * - A null result means failure; the context's last error tells why.
 * - Integer results: 1 (true) for success, 0 (false) for failure, unless a
 *   function says otherwise.
 */
#ifndef TVL_KMF_KMF_H
#define TVL_KMF_KMF_H

#include <stddef.h>
#include <stdint.h>

#if defined(TVL_KMF_BUILDING)
#define KMF_API __attribute__((visibility("default")))
#else
#define KMF_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

typedef struct KMFContext KMFContext;
typedef struct KMFValue KMFValue;
typedef struct KMFTable KMFTable;
typedef struct KMFList KMFList;
typedef struct KMFString KMFString;
typedef struct KMFPlugin KMFPlugin;
typedef struct KMFGraph KMFGraph;
typedef struct KMFNode KMFNode;
typedef struct KMFPort KMFPort;
typedef struct KMFPortConnector KMFPortConnector;

/* Last error codes. */
enum {
    KMF_ERROR_NONE = 0,
    KMF_ERROR_NOT_FOUND = 2,
    KMF_ERROR_FAILED = 5,
    KMF_ERROR_LOAD = 8,
    KMF_ERROR_NO_MEMORY = 12,
    KMF_ERROR_REFUSED = 13,
    KMF_ERROR_EXISTS = 17,
    KMF_ERROR_INVALID_ARGUMENT = 22,
    KMF_ERROR_NOT_SUPPORTED = 28
};

/* Kinds of values. */
typedef enum {
    KMF_VALUE_NONE = 0,
    KMF_VALUE_INT,
    KMF_VALUE_DOUBLE,
    KMF_VALUE_FRACTION,
    KMF_VALUE_STRING,
    KMF_VALUE_DATA,
    KMF_VALUE_TABLE,
    KMF_VALUE_LIST,
    KMF_VALUE_PLUGIN,
    KMF_VALUE_GRAPH,
    KMF_VALUE_NODE,
    KMF_VALUE_PORT,
    KMF_VALUE_CONNECTOR
} KMFValueType;

enum { KMF_PORT_INPUT = 0, KMF_PORT_OUTPUT = 1 };

typedef int64_t (*KMFCreateNodeFunc)(KMFContext* context, KMFGraph* graph);
typedef void (*KMFNodeDestroyFunc)(KMFNode* node);
typedef int (*KMFNodeWorkFunc)(KMFNode* node);
typedef int (*KMFNodeCommandFunc)(KMFNode* node, KMFTable* command);
typedef int (*KMFPortOnConnectFunc)(KMFPort* port, KMFPortConnector* connector);
typedef int (*KMFConnectorWorkFunc)(KMFPortConnector* connector);

/* The entry point every plug-in module exports: 1 when it registered. */
typedef int (*KMFPluginModuleInitFunc)(KMFContext* context);

/* Contexts. kmf_create answers 0 on success. The context's memory lives on
 * until its last object is released; modules are unloaded then. */
KMF_API int kmf_create(KMFContext** out);
KMF_API void kmf_destroy(KMFContext* context);
KMF_API void kmf_setLastError(KMFContext* context, int code);
KMF_API int kmf_getLastError(KMFContext* context);
/* The log of an error code: a new object; its text is a new string
 * ("kmf error <code>: <name>"). Both are released with kmf_release. */
KMF_API KMFValue* kmf_getLog(KMFContext* context, int error);
KMF_API KMFString* kmf_logGetText(const KMFValue* log);

/* Plug-in modules: an absolute file path is loaded as it is; a bare module
 * name ("tvl_zuzeva", "tvl_zuzeva.dll") becomes lib<name>.so beside this
 * library. Loading the same file again succeeds without a second init. */
KMF_API int kmf_loadPluginModule(KMFContext* context, const char* name);

/* Memory of a context (plain heap blocks). */
KMF_API void* kmf_alloc(KMFContext* context, size_t size);
KMF_API void* kmf_zalloc(KMFContext* context, size_t size);
KMF_API void kmf_free(KMFContext* context, void* block);

/* Objects. */
KMF_API void kmf_retain(const void* object);
KMF_API void kmf_release(const void* object);
KMF_API KMFContext* kmf_objectGetContext(const void* object);
KMF_API KMFValue* kmf_asValue(const void* object);
KMF_API KMFTable* kmf_asTable(const KMFValue* value);
KMF_API KMFList* kmf_asList(const KMFValue* value);
KMF_API KMFString* kmf_asString(const KMFValue* value);
KMF_API KMFValueType kmf_valueGetType(const KMFValue* value);
/* Deep copy of a table, list or scalar into *out (a new object). */
KMF_API int kmf_valueClone(const KMFValue* value, KMFValue** out);
/* Numbers: ints, doubles and fractions convert; others answer the default. */
KMF_API int64_t kmf_valueGetInt(const KMFValue* value, int64_t def);
KMF_API double kmf_valueGetDouble(const KMFValue* value, double def);

/* Strings (UTF-8). */
KMF_API KMFString* kmf_newString(KMFContext* context, const char* text);
KMF_API const char* kmf_stringGetValue(const KMFString* string);
/* UTF-8 to zero-terminated UTF-16 from kmf_alloc (free with kmf_free).
 * Bytes that are not UTF-8 become U+DC80..U+DCFF so a path keeps them. */
KMF_API uint16_t* kmf_utf8ToUTF16(KMFContext* context, const char* text);
/* "file:" URI (or an absolute path) to a local file path; null otherwise. */
KMF_API KMFString* kmf_uriToFilePath(KMFContext* context, const char* uri);

/* Tables: named values in the order they were first set. Setters answer 1
 * on success; setting an existing key replaces its value in place. */
KMF_API KMFTable* kmf_newTable(KMFContext* context);
KMF_API int kmf_tableSet(KMFTable* table, const char* key, KMFValue* value);
KMF_API int kmf_tableSetString(KMFTable* table, const char* key, const char* text);
KMF_API int kmf_tableSetInt(KMFTable* table, const char* key, int64_t value);
KMF_API int kmf_tableSetDouble(KMFTable* table, const char* key, double value);
/* A fraction is whole + numerator / denominator. */
KMF_API int kmf_tableSetFract(KMFTable* table, const char* key, int64_t whole, int64_t numerator,
                              int64_t denominator);
/* The table keeps its own copy of the bytes. */
KMF_API int kmf_tableSetData(KMFTable* table, const char* key, const void* data, size_t size);
KMF_API int kmf_tableRemove(KMFTable* table, const char* key);
KMF_API KMFValue* kmf_tableGet(const KMFTable* table, const char* key);
KMF_API const char* kmf_tableGetString(const KMFTable* table, const char* key, const char* def);
KMF_API int64_t kmf_tableGetInt(const KMFTable* table, const char* key, int64_t def);
KMF_API double kmf_tableGetDouble(const KMFTable* table, const char* key, double def);
KMF_API int kmf_tableGetFract(const KMFTable* table, const char* key, int64_t* whole,
                              int64_t* numerator, int64_t* denominator);
/* Answers 1 and the block's bytes (owned by the table) when key holds data. */
KMF_API int kmf_tableGetData(const KMFTable* table, const char* key, const void** data, size_t* size,
                             int flags);
KMF_API int kmf_tableGetEntryCount(const KMFTable* table);
KMF_API const char* kmf_tableGetKey(const KMFTable* table, int index);

/* Lists, also the packet queues of connectors. */
KMF_API KMFList* kmf_newList(KMFContext* context);
/* The list keeps its own reference; 0 when the list is at its maximum. */
KMF_API int kmf_listAdd(KMFList* list, KMFValue* value);
KMF_API int kmf_listAddString(KMFList* list, const char* text);
KMF_API int kmf_listGetEntryCount(const KMFList* list);
KMF_API KMFValue* kmf_listGetEntry(const KMFList* list, int index);
KMF_API KMFValue* kmf_listRemoveFirst(KMFList* list);
/* 0 or less: no limit. */
KMF_API void kmf_listSetMaxEntryCount(KMFList* list, int count);

/* Plug-ins, registered in their context under a unique name. */
KMF_API KMFPlugin* kmf_newPlugin(KMFContext* context, const char* name);
KMF_API KMFPlugin* kmf_findPlugin(KMFContext* context, const char* name);
KMF_API const char* kmf_pluginGetName(const KMFPlugin* plugin);
/* List of tables {"fileextension", "mimetype"}; the plug-in keeps a reference. */
KMF_API int kmf_pluginSetDecodeFileExtensions(KMFPlugin* plugin, KMFList* extensions);
KMF_API KMFList* kmf_pluginGetDecodeFileExtensions(const KMFPlugin* plugin);
KMF_API int kmf_pluginSetDirectCreateNodeFunc(KMFPlugin* plugin, KMFCreateNodeFunc func);

/* Graphs. Releasing a graph's last reference tears its nodes down: every
 * node's destroy function runs, ports and connectors are let go. */
KMF_API KMFGraph* kmf_newGraph(KMFContext* context, int flags);
KMF_API KMFNode* kmf_graphAddNewNode(KMFGraph* graph, const char* name);
/* Makes a node through the named plug-in: its id, 0 on failure. */
KMF_API int64_t kmf_graphDirectCreateNode(KMFGraph* graph, const char* pluginName, int flags);
/* The same within a box; the graph has one box, so the box is not used. */
KMF_API int64_t kmf_graphDirectCreateNodeInBox(KMFGraph* graph, const char* pluginName, int box);
/* A walk over the graph's nodes in the order added; the nodes are the graph's
 * (no reference is handed out) and stay valid while the graph lives. */
KMF_API KMFNode* kmf_graphGetFirstNode(KMFGraph* graph);
KMF_API KMFNode* kmf_nodeGetNext(KMFNode* node);
/* A source node with one output port of the node's name whose description
 * is a copy of params with "portclass" "staticcommand" and "command". */
KMF_API KMFNode* kmf_graphAddNewStaticCommandNode(KMFGraph* graph, const char* command,
                                                  KMFTable* params, const char* name, int flags);
KMF_API int64_t kmf_graphFindNode(KMFGraph* graph, const char* name);
KMF_API KMFNode* kmf_graphGetNode(KMFGraph* graph, int64_t nodeId);
KMF_API KMFPort* kmf_graphFindNodePort(KMFGraph* graph, int64_t nodeId, const char* portName);
/* Joins an output port and an input port (either order). Both ports'
 * on-connect functions must accept (output side first). */
KMF_API int kmf_graphCreateConnection(KMFGraph* graph, KMFPort* a, KMFPort* b);
/* One round: every runnable node that is not finished for now works, then
 * every connector with a work function and queued packets. 0 when a function
 * failed (that node is then marked finished for now). */
KMF_API int kmf_graphWork(KMFGraph* graph);
KMF_API int kmf_graphGetFinishedForNow(KMFGraph* graph);
KMF_API int kmf_graphDoNodeCommand(KMFGraph* graph, int64_t nodeId, KMFTable* command);

/* Nodes. */
KMF_API int64_t kmf_nodeGetID(const KMFNode* node);
KMF_API const char* kmf_nodeGetName(const KMFNode* node);
KMF_API void kmf_nodeSetUserData(KMFNode* node, void* data);
KMF_API void* kmf_nodeGetUserData(const KMFNode* node);
KMF_API void kmf_nodeSetDestroyFunc(KMFNode* node, KMFNodeDestroyFunc func);
KMF_API void kmf_nodeSetWorkFunc(KMFNode* node, KMFNodeWorkFunc func);
KMF_API void kmf_nodeSetCommandFunc(KMFNode* node, KMFNodeCommandFunc func);
KMF_API KMFPort* kmf_nodeAddNewPort(KMFNode* node, int direction, const char* name);
KMF_API void kmf_nodeSetFinishedForNow(KMFNode* node, int finished);
KMF_API int kmf_nodeGetFinishedForNow(const KMFNode* node);

/* Ports. A port runs only when it has its minimum of connections; a
 * maximum below 0 means no limit (the default). */
KMF_API const char* kmf_portGetName(const KMFPort* port);
KMF_API int kmf_portGetDirection(const KMFPort* port);
KMF_API void kmf_portSetUserData(KMFPort* port, void* data);
KMF_API void* kmf_portGetUserData(const KMFPort* port);
/* The port keeps a reference to the description. */
KMF_API int kmf_portSetDescription(KMFPort* port, KMFValue* description);
KMF_API KMFValue* kmf_portGetDescription(const KMFPort* port);
KMF_API void kmf_portSetMinConnections(KMFPort* port, int count);
KMF_API void kmf_portSetMaxConnections(KMFPort* port, int count);
KMF_API int kmf_portGetConnectionCount(const KMFPort* port);
KMF_API void kmf_portSetOnConnectFunc(KMFPort* port, KMFPortOnConnectFunc func);
KMF_API KMFNode* kmf_portGetNode(const KMFPort* port);

/* Connectors: one per end of a connection; both ends share one queue. */
KMF_API KMFValue* kmf_portConnectorGetPartnerDescription(const KMFPortConnector* connector);
KMF_API KMFList* kmf_portConnectorGetQueue(const KMFPortConnector* connector);
KMF_API KMFPort* kmf_portConnectorGetPort(const KMFPortConnector* connector);
KMF_API void kmf_portConnectorSetUserData(KMFPortConnector* connector, void* data);
KMF_API void* kmf_portConnectorGetUserData(const KMFPortConnector* connector);
KMF_API void kmf_portConnectorSetWorkFunc(KMFPortConnector* connector, KMFConnectorWorkFunc func);

#ifdef __cplusplus
}
#endif

#endif
