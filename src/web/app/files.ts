// SPDX-License-Identifier: GPL-3.0-or-later
// Files reaching the page other than by the open buttons: dropped from the
// desktop onto the page, or chosen from the examples shipped beside it. Both
// end as the buttons do: unsaved work is asked about first, and a file that
// cannot be read is told and changes nothing.
import { tell } from './dialog';
import { decodeProgram, type DocumentHost } from './document';

// What build.mjs lists in examples/index.json: the file stem and the heading
// the examples' README gives it.
export interface ExampleEntry {
    name: string;
    title: string;
}

const isCircuit = (name: string) => name.toLowerCase().endsWith('.dps');
const isProgram = (name: string) => name.toLowerCase().endsWith('.txt');

// A circuit and a program dropped together open as a pair, the circuit first,
// since opening a circuit empties the program.
export async function openDropped(host: DocumentHost, files: File[]): Promise<void> {
    const circuit = files.find((f) => isCircuit(f.name));
    const program = files.find((f) => isProgram(f.name));
    const others = files.filter((f) => f !== circuit && f !== program);
    if (others.length > 0) {
        await tell(`无法打开 ${others.map((f) => f.name).join('、')}：\n只能打开单片机仿真文件(*.dps)和VAREDUD文件文本格式(*.txt)。`);
        if (!circuit && !program) return;
    }
    if (circuit) {
        if (!(await host.askToSave())) return;
        const bytes = await readFile(circuit, (reason) => `无法读取单片机仿真文件${circuit.name}：\n${reason}`);
        if (!bytes || !(await host.openCircuit(bytes, circuit.name))) return;
    } else if (program && !(await host.askToSaveProgram())) {
        return;
    }
    if (program) {
        const bytes = await readFile(program, (reason) => `无法读取VAREDUD程序文件${program.name}：\n${reason}`);
        if (bytes) host.openProgram(decodeProgram(bytes), program.name);
    }
}

async function readFile(file: File, refusal: (reason: string) => string): Promise<Uint8Array | null> {
    try {
        return new Uint8Array(await file.arrayBuffer());
    } catch (e) {
        await tell(refusal(e instanceof Error ? e.message : String(e)));
        return null;
    }
}

// The whole page takes drops: the canvas, the editor and the bars alike.
// Files are caught before they reach the editor, which would paste their
// text where they fell; dragged text is left to it.
export function acceptDrops(host: DocumentHost, target: HTMLElement = document.body): void {
    const carriesFiles = (e: DragEvent) => e.dataTransfer?.types.includes('Files') ?? false;
    target.addEventListener(
        'dragover',
        (e) => {
            if (!carriesFiles(e)) return;
            e.preventDefault();
            e.stopPropagation();
            if (e.dataTransfer) e.dataTransfer.dropEffect = 'copy';
            target.classList.add('dropping');
        },
        true,
    );
    target.addEventListener('dragleave', (e) => {
        if (e.relatedTarget === null) target.classList.remove('dropping');
    });
    target.addEventListener(
        'drop',
        (e) => {
            target.classList.remove('dropping');
            if (!carriesFiles(e)) return;
            // Left to the browser, a dropped file would replace the page and the work in it.
            e.preventDefault();
            e.stopPropagation();
            const files = [...(e.dataTransfer?.files ?? [])];
            if (files.length > 0) void openDropped(host, files);
        },
        true,
    );
}

async function fetchBytes(url: URL): Promise<Uint8Array> {
    const response = await fetch(url);
    if (!response.ok) throw new Error(`${response.status} ${response.statusText}`);
    return new Uint8Array(await response.arrayBuffer());
}

// Opens an example's circuit and program, after the same question as 打开.
export async function openExample(host: DocumentHost, name: string, base = document.baseURI): Promise<boolean> {
    if (!(await host.askToSave())) return false;
    const folder = new URL('examples/', base);
    let circuit: Uint8Array;
    let program: Uint8Array;
    try {
        [circuit, program] = await Promise.all([fetchBytes(new URL(`${name}.dps`, folder)), fetchBytes(new URL(`${name}.txt`, folder))]);
    } catch (e) {
        await tell(`无法读取单片机仿真文件${name}.dps：\n${e instanceof Error ? e.message : String(e)}`);
        return false;
    }
    if (!(await host.openCircuit(circuit, `${name}.dps`))) return false;
    host.openProgram(decodeProgram(program), `${name}.txt`);
    return true;
}

// The examples menu: a choice that opens the example and returns to its caption.
export async function fillExamplesMenu(host: DocumentHost, select: HTMLSelectElement, base = document.baseURI): Promise<void> {
    let list: ExampleEntry[] = [];
    try {
        const response = await fetch(new URL('examples/index.json', base));
        if (response.ok) list = (await response.json()) as ExampleEntry[];
    } catch {
        // A page built without its examples keeps an empty menu.
    }
    for (const e of list) select.add(new Option(e.title ? `${e.name} — ${e.title}` : e.name, e.name));
    select.disabled = list.length === 0;
    select.addEventListener('change', () => {
        const name = select.value;
        select.value = '';
        if (name) void openExample(host, name, base);
    });
}
