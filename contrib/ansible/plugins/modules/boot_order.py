#!/usr/bin/python
# procssdt.boot.boot_order: BootOrder (or DriverOrder) as the numbers given.
from __future__ import absolute_import, division, print_function

__metaclass__ = type

DOCUMENTATION = r"""
module: boot_order
short_description: BootOrder or DriverOrder as the numbers given
description:
  - Sets BootOrder (DriverOrder) through devpath boot order with --json on the managed machine;
    a number without its entry is refused. Check mode runs devpath with --dry-run.
options:
  order: {description: The entry numbers, hexadecimal, in order., type: list, elements: str, required: true}
  keep_others:
    description: The numbers of the order now that are not given stay after the given ones.
    type: bool
    default: false
  driver: {description: DriverOrder instead., type: bool, default: false}
  dir: {description: The efivarfs folder., type: path, default: /sys/firmware/efi/efivars}
  devpath: {description: The devpath program; the one on the PATH by default., type: path}
author: the procssdt authors
"""

EXAMPLES = r"""
- procssdt.boot.boot_order: {order: ["0003", "0001"]}
"""

RETURN = r"""
order: {description: The order as set., type: list, returned: always}
"""

from ansible.module_utils.basic import AnsibleModule
from ansible_collections.procssdt.boot.plugins.module_utils.devpath import (
    COMMON_ARGUMENTS, Devpath, finish, number_text)


def main():
    # The options' table goes first, by position.
    module = AnsibleModule(
        dict(
            order=dict(type="list", elements="str", required=True),
            keep_others=dict(type="bool", default=False),
            driver=dict(type="bool", default=False),
            **COMMON_ARGUMENTS),
        supports_check_mode=True)
    params = module.params
    devpath = Devpath(module)
    listing = devpath.listing()
    try:
        wanted = [int(n, 16) for n in params["order"]]
    except ValueError:
        module.fail_json(msg="order: %s: not hexadecimal entry numbers" % params["order"])
    current_order = listing.get("driverOrder" if params["driver"] else "bootOrder") or {}
    current = current_order.get("numbers") or []
    if params["keep_others"]:
        wanted += [n for n in current if n not in wanted]
    order = [number_text(n) for n in wanted]
    documents = []
    if wanted != current:
        arguments = ["boot", "order", ",".join(order)]
        if params["driver"]:
            arguments.append("--driver")
        documents.append(devpath.change(arguments))
    finish(module, listing, documents, order=order)


if __name__ == "__main__":
    main()
