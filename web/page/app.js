// The calculator window's commands on the page. As in the window, the controls are the whole
// state: each command reads them, works and writes them back. Every rule, message, mask and
// result text comes from the engine (nestry.js, the C++ engine in WebAssembly); this script only
// shows and hides rows, moves texts and the focus, and hands the engine what was typed.

import Nestry from './nestry.js';

const $ = (id) => document.getElementById(id);

// --- The form's parts, in the window's groups ---------------------------------------------

const rows = (...names) => names.map((name) => $(name));

const baselineMLRows = rows('Blabel', 'BCHIrow', 'BDFrow');
const nestedMLRows = rows('Nlabel', 'NCHIrow', 'NDFrow');
const sbRows = rows('BSBCHIrow', 'NSBCHIrow');
const ntwlsRows = rows('NTWLSBrow', 'NTWLSNrow');
const scaleFactorRows = rows('BSrow', 'NSrow', 'M10Srow');
const mlResultRows = rows('RCHIrow', 'RDFrow');
const probabilityRow = rows('RProw');
const sbResultRow = rows('RSBCHIrow');
const m10Rows = rows('M10label', 'M10CHIrow', 'M10SBCHIrow', 'M10NTWLSrow');
const resultRows = [...mlResultRows, ...probabilityRow, ...sbResultRow, ...scaleFactorRows];

const field = (name) => $(`${name}fld`);
const radio = {
  ML: $('MLRadioButton'),
  SB: $('SBRadioButton'),
  SB2010: $('SB2010RadioButton'),
  EQS: $('ERadioButton'),
  Mplus: $('MRadioButton'),
  LISREL: $('LRadioButton'),
};
const newButton = $('NewBtn');
const warning = $('WarnLabel');
const message = $('message');

const showAll = (elements) => elements.forEach((element) => { element.hidden = false; });
const hideAll = (elements) => elements.forEach((element) => { element.hidden = true; });
const empty = (...names) => names.forEach((name) => { field(name).value = ''; });
const deselect = (...names) => names.forEach((name) => { radio[name].checked = false; });

// The results' heading goes with the results.
function tidy() {
  $('Rlabel').hidden = resultRows.every((row) => row.hidden) && warning.hidden;
}

function say(text) {
  message.textContent = '';
  // A second refusal of the same words is announced again.
  requestAnimationFrame(() => { message.textContent = text; });
}

const scaled = () => radio.SB.checked || radio.SB2010.checked;

function clearMLResults() {
  hideAll(mlResultRows);
  hideAll(probabilityRow);
  empty('RCHI', 'RDF', 'RP');
}

function clearScaleFactors() {
  hideAll(scaleFactorRows);
  empty('BS', 'NS', 'M10S');
}

function clearModelRows() {
  hideAll(baselineMLRows);
  hideAll(nestedMLRows);
  empty('BCHI', 'BDF', 'NCHI', 'NDF');
}

// --- Choice of test and program -------------------------------------------------------------

function MLRadioButton_Action() {
  showAll(baselineMLRows);
  showAll(nestedMLRows);
  empty('BCHI', 'BDF', 'NCHI', 'NDF');
  $('SEMgroup').hidden = true;
  clearMLResults();
  hideAll(sbRows);
  empty('BSBCHI', 'NSBCHI');
  // The baseline NTWLS text stays, hidden; LISREL shows it again.
  hideAll(ntwlsRows);
  empty('NTWLSN');
  hideAll(m10Rows);
  empty('M10CHI', 'M10SBCHI', 'M10NTWLS');
  deselect('EQS', 'Mplus', 'LISREL');
  clearScaleFactors();
  hideAll(sbResultRow);
  empty('RSBCHI');
  newButton.disabled = true;
  warning.hidden = true;
  field('BCHI').focus();
}

// The scaled tests, 2001 and 2010, alike: the program comes next.
function scaledRadioButton_Action(test) {
  $('SEMgroup').hidden = false;
  clearModelRows();
  clearMLResults();
  deselect(test === 'SB' ? 'SB2010' : 'SB', 'ML', 'EQS', 'Mplus', 'LISREL');
  // Hidden until a program is chosen; their texts stay.
  hideAll(scaleFactorRows);
  hideAll(sbResultRow);
  hideAll(ntwlsRows);
  hideAll(m10Rows);
  warning.hidden = true;
  newButton.disabled = true;
}

// The rows every program needs; LISREL adds its NTWLS rows, the 2010 test M10's.
function programRadioButton_Action(program) {
  deselect(...['EQS', 'Mplus', 'LISREL'].filter((other) => other !== program));
  const lisrel = program === 'LISREL';
  showAll(baselineMLRows);
  showAll(nestedMLRows);
  showAll(sbRows);
  ntwlsRows.forEach((row) => { row.hidden = !lisrel; });
  const m10 = radio.SB2010.checked;
  $('M10label').hidden = !m10;
  $('M10SBCHIrow').hidden = !m10;
  $('M10CHIrow').hidden = !m10 || lisrel;
  $('M10NTWLSrow').hidden = !m10 || !lisrel;
  warning.hidden = true;
  // The scale factors and the probability belong to the program of the last calculation.
  clearScaleFactors();
  hideAll(probabilityRow);
  empty('RP');
  field('BCHI').focus();
}

// --- Calculate ------------------------------------------------------------------------------

let engine;
let fieldNames = [];

function request() {
  const checked = (names) => names.find((name) => radio[name].checked) ?? '';
  const texts = {};
  for (const name of fieldNames) {
    texts[name] = field(name).value;
  }
  return { test: checked(['ML', 'SB', 'SB2010']), program: checked(['EQS', 'Mplus', 'LISREL']), texts };
}

// The results as a screen reader says them: the tested difference, its df and probability and
// any warning first, as they decide the test; then the others in the window's order.
function spoken(test, results, warn) {
  const tested = test === 'ML' ? 'RCHI' : 'RSBCHI';
  const first = [tested, 'RDF', 'RP'];
  const said = (result) => `${result.caption} ${result.text}`;
  const byName = Object.fromEntries(results.map((result) => [result.name, result]));
  const parts = first.map((name) => said(byName[name]));
  if (warn) {
    parts.push(warning.textContent);
  }
  for (const result of results) {
    if (!first.includes(result.name) && result.text !== '') {
      parts.push(said(result));
    }
  }
  return parts.join(', ');
}

function announce(text) {
  const region = $('announcement');
  region.textContent = '';
  requestAnimationFrame(() => { region.textContent = text; });
}

function calculate() {
  const inputs = request();
  const outcome = engine.calculate(inputs);
  if (!outcome.accepted) {
    // The form stays as it was: earlier results remain on view.
    say(outcome.message);
    if (outcome.focus) {
      field(outcome.focus).focus();
    }
    return;
  }
  say('');
  showAll(mlResultRows);
  showAll(probabilityRow);
  if (inputs.test !== 'ML') {
    showAll(sbRows);
    showAll(sbResultRow);
  }
  for (const result of outcome.results) {
    field(result.name).value = result.text;
    // The 2010 test shows the baseline's factor only where its SB chi-square was given.
    field(result.name).closest('.row').hidden = result.text === '';
  }
  // Once raised, the warning stays until Clear All or a new choice of test or program.
  if (outcome.warn) {
    warning.hidden = false;
  }
  newButton.disabled = false;
  tidy();
  announce(spoken(inputs.test, outcome.results, outcome.warn));
}

// --- Clear All and New ----------------------------------------------------------------------

function ClearBtn_Action() {
  clearModelRows();
  $('SEMgroup').hidden = true;
  clearMLResults();
  hideAll(sbRows);
  empty('BSBCHI', 'NSBCHI', 'M10CHI', 'M10SBCHI', 'M10NTWLS');
  deselect('SB', 'SB2010', 'ML', 'EQS', 'Mplus', 'LISREL');
  // These keep their texts while hidden.
  hideAll(scaleFactorRows);
  hideAll(sbResultRow);
  hideAll(ntwlsRows);
  hideAll(m10Rows);
  newButton.disabled = true;
  warning.hidden = true;
  say('');
  radio.ML.focus();
}

// The nested model just tested becomes the baseline of the next test.
function NewBtn_Action() {
  const move = (from, to) => {
    field(to).value = field(from).value;
    empty(from);
  };
  move('NCHI', 'BCHI');
  move('NDF', 'BDF');
  clearMLResults();
  if (scaled()) {
    move('NSBCHI', 'BSBCHI');
    hideAll(sbResultRow);
    empty('RSBCHI');
    clearScaleFactors();
    if (radio.LISREL.checked) {
      move('NTWLSN', 'NTWLSB');
    }
    // M10 belongs to the pair just tested.
    empty('M10CHI', 'M10SBCHI', 'M10NTWLS');
  }
  newButton.disabled = true;
  field('NCHI').focus();
}

// --- Entry keys ----------------------------------------------------------------------------

// The window's key filters: digits and, for chi-squares, the decimal point, with Backspace,
// Tab and the left and right arrows; any other key beeps and is dropped. The page lets the
// browser have its shortcuts (copy, paste) and Enter, which calculates, as Enter in a form
// does. Pasted or dropped text passes, as the window's Paste does, if the field has room for
// all of it: Calculate judges it.
const editingKeys = new Set(['Backspace', 'Tab', 'ArrowLeft', 'ArrowRight', 'Enter']);
// Keys that type nothing by themselves, and the placeholders of keyboards that compose text:
// what such a keyboard types is judged as it is put in (beforeinput).
const silentKeys = new Set(['Shift', 'Control', 'Alt', 'AltGraph', 'Meta', 'CapsLock',
  'NumLock', 'Unidentified', 'Process', 'Dead']);

function typedCharacters(kind) {
  return kind === 'Decimal' ? /^[0-9.]*$/ : /^[0-9]*$/;
}

let audio;
function beep(target) {
  target.dispatchEvent(new CustomEvent('nestry-beep', { bubbles: true }));
  try {
    audio ??= new AudioContext();
    const tone = audio.createOscillator();
    const gain = audio.createGain();
    gain.gain.value = 0.05;
    tone.frequency.value = 880;
    tone.connect(gain).connect(audio.destination);
    tone.start();
    tone.stop(audio.currentTime + 0.08);
  } catch {
    // No sound to be had: the key is dropped all the same.
  }
}

// A paste or a drop goes in whole or not at all: the browser would keep what fits of it, and
// what fits of a number ("1.23456e+0" of "1.23456e+05") reads as another number.
function fits(input, event) {
  if (!['insertFromPaste', 'insertFromDrop'].includes(event.inputType) || input.maxLength < 0) {
    return true;
  }
  const text = event.data ?? event.dataTransfer?.getData('text/plain') ?? '';
  const pasted = event.inputType === 'insertFromPaste';
  const replaced = pasted ? input.selectionEnd - input.selectionStart : 0;
  return input.value.length - replaced + text.length <= input.maxLength;
}

function filterKeys(input, kind) {
  const allowed = typedCharacters(kind);
  input.addEventListener('keydown', (event) => {
    if (event.ctrlKey || event.metaKey || event.altKey || event.isComposing) {
      return;
    }
    if (editingKeys.has(event.key) || silentKeys.has(event.key)) {
      return;
    }
    if (event.key.length === 1 && allowed.test(event.key)) {
      return;
    }
    event.preventDefault();
    beep(input);
  });
  input.addEventListener('beforeinput', (event) => {
    if (event.inputType === 'insertText' && event.data !== null && !allowed.test(event.data)) {
      event.preventDefault();
      beep(input);
    }
    if (!fits(input, event)) {
      event.preventDefault();
      beep(input);
    }
  });
}

// --- Info ------------------------------------------------------------------------------------

function fillHelp(paragraphs) {
  const help = $('EditField1');
  paragraphs.forEach((paragraph, i) => {
    let element;
    if (i === 0) {
      element = document.createElement('h2');
      element.id = 'helpTitle';
      element.textContent = paragraph;
    } else if (/^-+$/.test(paragraph)) {
      element = document.createElement('hr');
    } else {
      element = document.createElement('p');
      element.textContent = paragraph;
    }
    help.append(element);
  });
}

// --- A batch ---------------------------------------------------------------------------------

let worker;
let download;

function resultsName(name) {
  const dot = name.lastIndexOf('.');
  return dot > 0 ? `${name.slice(0, dot)}-results${name.slice(dot)}` : `${name}-results.csv`;
}

function answerFile(file) {
  const status = $('batchStatus');
  const result = $('batchResult');
  result.hidden = true;
  status.textContent = `Answering ${file.name}…`;
  performance.mark('nestry-batch-start');
  file.arrayBuffer().then((bytes) => {
    worker ??= new Worker(new URL('batch-worker.js', import.meta.url), { type: 'module' });
    worker.onmessage = ({ data }) => {
      performance.measure('nestry-batch', 'nestry-batch-start');
      if (data.error) {
        status.textContent = `${file.name}: ${data.error}`;
        return;
      }
      if (download) {
        URL.revokeObjectURL(download);
      }
      download = URL.createObjectURL(new Blob([data.output], { type: 'text/csv' }));
      const link = $('batchDownload');
      link.href = download;
      link.download = resultsName(file.name);
      link.textContent = `Download ${link.download}`;
      const rowsText = data.rows === 1 ? '1 row' : `${data.rows} rows`;
      status.textContent = data.summary
        ? `${file.name}: ${rowsText} answered; ${data.summary}.`
        : `${file.name}: ${rowsText} answered, none refused.`;
      result.hidden = false;
    };
    worker.postMessage({ bytes }, [bytes]);
  }, () => {
    status.textContent = `${file.name} cannot be read.`;
  });
}

function acceptDrops() {
  const hasFiles = (event) => [...(event.dataTransfer?.types ?? [])].includes('Files');
  document.addEventListener('dragover', (event) => {
    if (hasFiles(event)) {
      event.preventDefault();
      document.body.classList.add('dropping');
    }
  });
  document.addEventListener('dragleave', (event) => {
    if (event.relatedTarget === null) {
      document.body.classList.remove('dropping');
    }
  });
  document.addEventListener('drop', (event) => {
    document.body.classList.remove('dropping');
    if (hasFiles(event)) {
      event.preventDefault();
      const [file] = event.dataTransfer.files;
      if (file) {
        answerFile(file);
      }
    }
  });
}

// --- Start ------------------------------------------------------------------------------------

async function start() {
  engine = await Nestry();
  const about = engine.about();
  $('credit').textContent = about.credit;
  warning.textContent = about.negativeWarning;
  for (const result of engine.results('SB2010')) {
    document.querySelector(`label[data-result="${result.name}"]`).textContent = result.caption;
  }
  fillHelp(engine.helpText());

  const lengths = { Decimal: 10, Whole: 5 };  // the window's fields'
  fieldNames = engine.fields().map(({ name, kind }) => {
    const input = field(name);
    input.maxLength = lengths[kind];
    input.inputMode = kind === 'Decimal' ? 'decimal' : 'numeric';
    input.autocomplete = 'off';
    input.spellcheck = false;
    filterKeys(input, kind);
    return name;
  });
  // The output fields filter keys as the window's do; the df difference has no filter.
  for (const name of ['RCHI', 'RSBCHI', 'RP', 'BS', 'NS', 'M10S']) {
    filterKeys(field(name), 'Decimal');
  }

  radio.ML.addEventListener('change', MLRadioButton_Action);
  radio.SB.addEventListener('change', () => scaledRadioButton_Action('SB'));
  radio.SB2010.addEventListener('change', () => scaledRadioButton_Action('SB2010'));
  for (const program of ['EQS', 'Mplus', 'LISREL']) {
    radio[program].addEventListener('change', () => programRadioButton_Action(program));
  }
  // Any command but Calculate leaves the last refusal behind; the results' heading follows.
  for (const [id, command] of [['NewBtn', NewBtn_Action], ['ClearBtn', ClearBtn_Action],
    ['helpBtn', () => $('helpWnd').showModal()]]) {
    $(id).addEventListener('click', () => { command(); tidy(); });
  }
  for (const element of Object.values(radio)) {
    element.addEventListener('change', () => { say(''); tidy(); });
  }
  $('calculator').addEventListener('submit', (event) => {
    event.preventDefault();
    calculate();
  });

  $('batchFile').addEventListener('change', (event) => {
    const [file] = event.target.files;
    if (file) {
      answerFile(file);
    }
    // The same file, changed and chosen again, is answered again.
    event.target.value = '';
  });
  acceptDrops();

  $('controls').disabled = false;
  $('batchFile').disabled = false;
  document.documentElement.dataset.ready = 'true';
  performance.mark('nestry-ready');
}

start().catch((error) => {
  message.textContent = `Nestry cannot start in this browser: ${error}`;
});

if ('serviceWorker' in navigator) {
  navigator.serviceWorker.register('sw.js').catch(() => {
    // Without it the page still works; it only needs the network to load again.
  });
}
