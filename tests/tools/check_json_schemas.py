#!/usr/bin/env python3
"""Checks every JSON document the tool tests captured against the schema of its command.

Usage: check_json_schemas.py SCHEMA_DIR CAPTURE_DIR. A document NAME.PID.N.json follows
SCHEMA_DIR/NAME.schema.json; a document without a schema, one that is no JSON, one that does not
match, or a capture folder without documents fails the check, each named.
"""
import json
import pathlib
import sys

import jsonschema


def load_schemas(folder):
    return {path.name: json.loads(path.read_text()) for path in folder.glob("*.schema.json")}


def resolved(node, schemas):
    """The schema with each reference to another file ("common.schema.json#/$defs/error") put in
    its place, so that any jsonschema version checks it without a resolver of its own."""
    if isinstance(node, list):
        return [resolved(item, schemas) for item in node]
    if not isinstance(node, dict):
        return node
    if "$ref" in node and not node["$ref"].startswith("#"):
        file, _, pointer = node["$ref"].partition("#")
        target = schemas[file]
        for part in filter(None, pointer.split("/")):
            target = target[part]
        merged = {k: v for k, v in node.items() if k != "$ref"}
        merged.update({k: v for k, v in target.items() if k not in ("$id", "$schema")})
        return resolved(merged, schemas)
    return {key: resolved(value, schemas) for key, value in node.items()}


def main():
    schema_dir, capture_dir = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])
    schemas = load_schemas(schema_dir)
    documents = sorted(capture_dir.glob("*.json")) if capture_dir.is_dir() else []
    if not documents:
        print(f"no JSON documents captured in {capture_dir}: did the tool tests run?")
        return 1
    failures = 0
    checked = {}
    for path in documents:
        name = path.name.split(".")[0]
        schema_file = f"{name}.schema.json"
        if schema_file not in schemas:
            print(f"{path.name}: no schema {schema_dir / schema_file}")
            failures += 1
            continue
        try:
            document = json.loads(path.read_text())
        except ValueError as error:
            print(f"{path.name}: not JSON: {error}")
            failures += 1
            continue
        schema = resolved(schemas[schema_file], schemas)
        validator = jsonschema.Draft202012Validator(schema)
        errors = list(validator.iter_errors(document))
        for error in errors[:3]:
            # Of a document that matches neither a result nor the error shape, say why it is no
            # result: the branch that came closest.
            if error.context:
                results = [e for e in error.context if list(e.relative_schema_path)[:1] != [0]]
                error = jsonschema.exceptions.best_match(results or error.context)
            where = "/".join(str(part) for part in error.absolute_path) or "(the document)"
            print(f"{path.name}: {where}: {error.message[:300]}")
        failures += bool(errors)
        checked[name] = checked.get(name, 0) + 1
    summary = ", ".join(f"{name} {count}" for name, count in sorted(checked.items()))
    print(f"{len(documents)} documents, {failures} failing; checked: {summary}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
