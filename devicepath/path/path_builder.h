// A device path built node by node as its text is read: each node appended to a block sized from
// the text once; the parameter texts that the node parsers cut up are copied to the stack, or,
// when long, to one working block.
#pragma once

#include <stdint.h>

#include "devicepath/path/path_fault.h"
#include "devicepath/path/pool_buffer.h"

struct PathBuilder {
  PoolBuffer Path;       // the nodes so far
  PoolBuffer Parameters; // a long parameter text, copied for its parser; absent until one
  bool AfterNode;        // a node was read: what follows it is a separator or the text's end
};

// Gives an unused builder (all zero) the path's block for a text of TextLength characters,
// PathCapacityForText bytes, which nearly every path of such a text fits. False when the pool
// refuses.
bool StartPathBuilder(PathBuilder* Builder, uint64_t TextLength);
uint64_t PathCapacityForText(uint64_t TextLength);

// Whether a parameter text of Count characters goes to the parameters' block, which then grows to
// hold it and its 0 when it is smaller; shorter ones are copied to the stack.
bool ParametersNeedBlock(uint64_t Count);

// Appends the node of the named node text at Node, Length characters "Name(...)" whose name has
// no "(": its parser, from the registry, builds it at the end of the path from a copy of the
// parameters. UnknownNodeName for a name not in the registry, NodeNotBuilt when the parser made no
// node (it would not fit its Length, or a "Dns" text names no server), MalformedText for an
// end-of-path node (the builder ends the path itself), OutOfResources when the pool refused to
// grow a block of the builder (the path's, for the node too). On failure the path is as it was.
PathFault AppendNamedNode(PathBuilder* Builder, const char16_t* Node, uint64_t Length);

// Appends the file path node of the Count characters at Name and a terminating 0: NodeNotBuilt
// when it would be longer than 65,535 bytes, OutOfResources when the path cannot grow.
PathFault AppendFilePathNode(PathBuilder* Builder, const char16_t* Name, uint64_t Count);

// Appends an end node of SubType (end of instance or of the path). False when the path cannot
// grow.
bool AppendEndNode(PathBuilder* Builder, uint8_t SubType);

// Releases the parameters' block and hands over the path's (nullptr when none was made): the
// caller releases it with FreePool.
uint8_t* FinishPathBuilder(PathBuilder* Builder);

// Releases both blocks and empties the builder.
void ReleasePathBuilder(PathBuilder* Builder);
